  // ---- webviewWindow ------------------------------------------------------

  class WebviewWindow {
    /**
     * @param {string} label
     * @param {Record<string, any>} [options]
     */
    constructor(label, options = {}) {
      initialiseCreatable(this, label, options, () => {
        /** @type {Record<string, any>} */
        const prepared = { ...options, label }
        if (options && options.parent !== undefined) prepared.parent = labelOf(options.parent)
        return invoke('plugin:webview|create_webview_window', { options: prepared })
      })
    }

    static async getByLabel(label) {
      return (await getAllWebviewWindows()).find((webview) => webview.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWebviewWindow()
    }

    static async getAll() {
      return getAllWebviewWindows()
    }

    async setBackgroundColor(color) {
      await invoke('plugin:window|set_background_color', { color })
      return invoke('plugin:webview|set_webview_background_color', { color })
    }
  }
  {
    const webviewWindowEvents = localEventMembers('WebviewWindow')
    for (const name of ['listen', 'once']) {
      Object.defineProperty(WebviewWindow.prototype, name, {
        value: webviewWindowEvents[name],
        writable: true,
        configurable: true
      })
    }
    // Every Window member, then every Webview member, that the class does
    // not define itself.
    for (const Base of [Window, Webview]) {
      for (const name of Object.getOwnPropertyNames(Base.prototype)) {
        if (name === 'constructor' || Object.prototype.hasOwnProperty.call(WebviewWindow.prototype, name)) continue
        Object.defineProperty(
          WebviewWindow.prototype,
          name,
          /** @type {PropertyDescriptor} */ (Object.getOwnPropertyDescriptor(Base.prototype, name))
        )
      }
    }
  }

  function getCurrentWebviewWindow() {
    return new WebviewWindow(bridge().metadata.currentWebview.label, { skip: true })
  }

  async function getAllWebviewWindows() {
    return (await invoke('plugin:webview|get_all_webviews')).map(
      (webview) => new WebviewWindow(webview.label, { skip: true })
    )
  }


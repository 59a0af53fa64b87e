  // ---- webview ------------------------------------------------------------

  class Webview {
    constructor(window, label, options = {}) {
      this.window = window
      initialiseCreatable(this, label, options, () =>
        invoke('plugin:webview|create_webview', { windowLabel: window.label, options: { ...options, label } })
      )
      // Declared for the type check; set above.
      /** @type {string} */ this.label
    }

    static async getByLabel(label) {
      return (await getAllWebviews()).find((webview) => webview.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWebview()
    }

    static async getAll() {
      return getAllWebviews()
    }

    async position() {
      return new PhysicalPosition(await invoke('plugin:webview|webview_position', { label: this.label }))
    }

    async size() {
      return new PhysicalSize(await invoke('plugin:webview|webview_size', { label: this.label }))
    }

    async close() {
      return invoke('plugin:webview|webview_close', { label: this.label })
    }

    async setSize(size) {
      return invoke('plugin:webview|set_webview_size', { label: this.label, value: asSize(size) })
    }

    async setPosition(position) {
      return invoke('plugin:webview|set_webview_position', { label: this.label, value: asPosition(position) })
    }

    async setFocus() {
      return invoke('plugin:webview|set_webview_focus', { label: this.label })
    }

    async setAutoResize(autoResize) {
      return invoke('plugin:webview|set_webview_auto_resize', { label: this.label, value: autoResize })
    }

    async hide() {
      return invoke('plugin:webview|webview_hide', { label: this.label })
    }

    async show() {
      return invoke('plugin:webview|webview_show', { label: this.label })
    }

    async setZoom(scaleFactor) {
      return invoke('plugin:webview|set_webview_zoom', { label: this.label, value: scaleFactor })
    }

    async reparent(window) {
      return invoke('plugin:webview|reparent', { label: this.label, window: labelOf(window) })
    }

    async clearAllBrowsingData() {
      return invoke('plugin:webview|clear_all_browsing_data')
    }

    async setBackgroundColor(color) {
      return invoke('plugin:webview|set_webview_background_color', { color })
    }

    async onDragDropEvent(handler) {
      return listenDragDrop(this, handler)
    }
  }
  for (const [name, value] of Object.entries(localEventMembers('Webview'))) {
    Object.defineProperty(Webview.prototype, name, { value, writable: true, configurable: true })
  }

  function getCurrentWebview() {
    const metadata = bridge().metadata
    return new Webview(getCurrentWindow(), metadata.currentWebview.label, { skip: true })
  }

  async function getAllWebviews() {
    return (await invoke('plugin:webview|get_all_webviews')).map(
      (webview) => new Webview(new Window(webview.windowLabel, { skip: true }), webview.label, { skip: true })
    )
  }


// The core page API bundle: a ready-made interface to the shell for the
// hosted front end, on the window as __CASEMENT__ (an ordinary assignment)
// and in the global variable __CASEMENT_API__.
//
// Its members are twelve modules, each a frozen object. Almost every member
// turns into one bridge call "plugin:<module>|<command>" through the bridge
// object's invoke; the bundle never sees the invocation key. Members that
// call the native side are async, so bad arguments reject their promise
// instead of throwing, and a refused call rejects with the bridge's error
// unchanged. The bridge object is looked up at each call, not when the
// bundle runs, so the bundle also loads in a plain page (where the mocks
// module can stand in for the shell).
//
// The page channel class (channel.js) is filled in where its placeholder
// stands, inside the bundle's scope.
/** @type {Casement.Api} */
var __CASEMENT_API__ = (function () {
  'use strict'

  // @page-api-parts: here the build puts page/page_api/<part>.js, in the order of page/embed_page_scripts.cmake
  // ---- the modules --------------------------------------------------------

  // A frozen module object; `getters` become read-only accessors.
  /**
   * @template {Record<string, any>} M
   * @template {Record<string, () => unknown>} [G={}]
   * @param {M} members
   * @param {G} [getters]
   * @returns {Readonly<M & { [K in keyof G]: ReturnType<G[K]> }>}
   */
  function moduleObject(members, getters = /** @type {G} */ ({})) {
    /** @type {Record<string, unknown>} */
    const module = {}
    for (const name of Object.keys({ ...members, ...getters }).sort()) {
      if (name in getters) {
        Object.defineProperty(module, name, { get: getters[name], enumerable: true })
      } else {
        module[name] = members[name]
      }
    }
    // @ts-expect-error: the loop gave it every member and getter
    return Object.freeze(module)
  }

  return {
    app: moduleObject(appModule, { BundleType: () => BundleType }),
    core: moduleObject({
      Channel,
      PluginListener,
      Resource,
      SERIALIZE_TO_IPC_FN,
      addPluginListener,
      checkPermissions,
      convertFileSrc,
      invoke,
      isCasement,
      requestPermissions,
      transformCallback
    }),
    dpi: moduleObject({ LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, Position, Size }),
    event: moduleObject({ emit, emitTo, listen, once }, { CasementEvent: () => CasementEvent }),
    image: moduleObject({ Image, transformImage }),
    menu: moduleObject(
      // The classes get most of their members from attach() (menu.js), which
      // the type check cannot follow: it takes them as declared.
      /** @type {Omit<Casement.MenuModule, 'NativeIcon'>} */ (
        /** @type {unknown} */ ({
          CheckMenuItem,
          IconMenuItem,
          Menu,
          MenuItem,
          PredefinedMenuItem,
          Submenu,
          itemFromKind
        })
      ),
      { NativeIcon: () => NativeIcon }
    ),
    mocks: moduleObject({ clearMocks, mockConvertFileSrc, mockIPC, mockWindows }),
    path: moduleObject(pathModule, { BaseDirectory: () => BaseDirectory }),
    tray: moduleObject({ TrayIcon }),
    // Window, Webview and WebviewWindow get most of their members at run
    // time (window.js, webview.js, webview_window.js), which the type check
    // cannot follow: it takes them as declared.
    webview: moduleObject(
      /** @type {Casement.WebviewModule} */ (/** @type {unknown} */ ({ Webview, getAllWebviews, getCurrentWebview }))
    ),
    webviewWindow: moduleObject(
      /** @type {Casement.WebviewWindowModule} */ (
        /** @type {unknown} */ ({ WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow })
      )
    ),
    window: moduleObject(
      /**
       * @type {Omit<Casement.WindowModule,
       *   'CloseRequestedEvent' | 'Effect' | 'EffectState' | 'ProgressBarStatus' | 'UserAttentionType'>}
       */ (
        /** @type {unknown} */ ({
          LogicalPosition,
          LogicalSize,
          PhysicalPosition,
          PhysicalSize,
          Window,
          availableMonitors,
          currentMonitor,
          cursorPosition,
          getAllWindows,
          getCurrentWindow,
          monitorFromPoint,
          primaryMonitor
        })
      ),
      {
        CloseRequestedEvent: () => CloseRequestedEvent,
        Effect: () => Effect,
        EffectState: () => EffectState,
        ProgressBarStatus: () => ProgressBarStatus,
        UserAttentionType: () => UserAttentionType
      }
    )
  }
})()
// @ts-expect-error: the log and opener modules join it in their own scripts
window.__CASEMENT__ = __CASEMENT_API__

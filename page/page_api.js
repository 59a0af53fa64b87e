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
var __CASEMENT_API__ = (function () {
  'use strict'

  const bridge = () => window.__CASEMENT_INTERNALS__

  // ---- core ---------------------------------------------------------------

  const SERIALIZE_TO_IPC_FN = '__CASEMENT_TO_IPC_KEY__'

  async function invoke(cmd, args = {}, options) {
    return bridge().invoke(cmd, args, options)
  }

  function transformCallback(callback, once = false) {
    return bridge().transformCallback(callback, once)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return bridge().convertFileSrc(filePath, protocol)
  }

  function isCasement() {
    return window.isCasement === true
  }

  __RAW_channel_class__

  // Runs `call`, which hands `channel` to the native side. When the call
  // fails nothing holds the channel there, so no end marker will ever
  // remove its page callback: remove it here.
  async function withChannel(channels, call) {
    try {
      return await call()
    } catch (failure) {
      for (const channel of [].concat(channels)) bridge().unregisterCallback(channel.id)
      throw failure
    }
  }

  // A listener registered with a module's register_listener command.
  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin
      this.event = event
      this.channelId = channelId
    }

    async unregister() {
      return invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId })
    }
  }

  // Modules that predate register_listener know it as registerListener, so
  // a failed registration is tried once more under that name.
  async function addPluginListener(plugin, event, handler) {
    const channel = new Channel(handler)
    await withChannel(channel, async () => {
      try {
        await invoke(`plugin:${plugin}|register_listener`, { event, handler: channel })
      } catch (_) {
        await invoke(`plugin:${plugin}|registerListener`, { event, handler: channel })
      }
    })
    return new PluginListener(plugin, event, channel.id)
  }

  async function checkPermissions(plugin) {
    return invoke(`plugin:${plugin}|check_permissions`)
  }

  async function requestPermissions(plugin) {
    return invoke(`plugin:${plugin}|request_permissions`)
  }

  // A native object that an earlier call created, named by its resource id
  // until it is closed.
  class Resource {
    #rid

    constructor(rid) {
      this.#rid = rid
    }

    get rid() {
      return this.#rid
    }

    async close() {
      return invoke('plugin:resources|close', { rid: this.#rid })
    }
  }

  // ---- dpi ----------------------------------------------------------------

  // Each class takes (a, b) or one object { a, b }.
  function pair(first, second, firstName, secondName) {
    if (first !== null && typeof first === 'object') {
      return [first[firstName], first[secondName]]
    }
    return [first, second]
  }

  class LogicalSize {
    constructor(width, height) {
      this.type = 'Logical'
      ;[this.width, this.height] = pair(width, height, 'width', 'height')
    }

    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = 'Physical'
      ;[this.width, this.height] = pair(width, height, 'width', 'height')
    }

    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // A logical or physical size as a command argument: { Logical: {...} } or
  // { Physical: {...} }.
  class Size {
    constructor(size) {
      this.size = size
    }

    toLogical(scaleFactor) {
      return this.size instanceof LogicalSize ? this.size : this.size.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.size instanceof PhysicalSize ? this.size : this.size.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.size.type]: { width: this.size.width, height: this.size.height } }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical'
      ;[this.x, this.y] = pair(x, y, 'x', 'y')
    }

    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = 'Physical'
      ;[this.x, this.y] = pair(x, y, 'x', 'y')
    }

    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class Position {
    constructor(position) {
      this.position = position
    }

    toLogical(scaleFactor) {
      return this.position instanceof LogicalPosition ? this.position : this.position.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.position instanceof PhysicalPosition ? this.position : this.position.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.position.type]: { x: this.position.x, y: this.position.y } }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  const asSize = (size) => (size == null ? null : size instanceof Size ? size : new Size(size))
  const asPosition = (position) =>
    position == null ? null : position instanceof Position ? position : new Position(position)

  // ---- event --------------------------------------------------------------

  const CasementEvent = Object.freeze({
    WINDOW_RESIZED: 'casement://resize',
    WINDOW_MOVED: 'casement://move',
    WINDOW_CLOSE_REQUESTED: 'casement://close-requested',
    WINDOW_DESTROYED: 'casement://destroyed',
    WINDOW_FOCUS: 'casement://focus',
    WINDOW_BLUR: 'casement://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'casement://scale-change',
    WINDOW_THEME_CHANGED: 'casement://theme-changed',
    WINDOW_CREATED: 'casement://window-created',
    WINDOW_SUSPENDED: 'casement://suspended',
    WINDOW_RESUMED: 'casement://resumed',
    WEBVIEW_CREATED: 'casement://webview-created',
    DRAG_ENTER: 'casement://drag-enter',
    DRAG_OVER: 'casement://drag-over',
    DRAG_DROP: 'casement://drag-drop',
    DRAG_LEAVE: 'casement://drag-leave'
  })

  const eventTarget = (target) =>
    typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target

  // Forgets the handler's page callback first, so that a delivery racing the
  // unlisten call finds nothing to run.
  async function unlisten(event, eventId) {
    window.__CASEMENT_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId)
    return invoke('plugin:event|unlisten', { event, eventId })
  }

  async function listen(event, handler, options) {
    const requested = options == null ? undefined : options.target
    const target =
      requested !== null && typeof requested === 'object'
        ? requested
        : typeof requested === 'string'
          ? { kind: 'AnyLabel', label: requested }
          : { kind: 'Any' }
    const handlerId = transformCallback(handler)
    let eventId
    try {
      eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId })
    } catch (failure) {
      bridge().unregisterCallback(handlerId)
      throw failure
    }
    return () => unlisten(event, eventId)
  }

  async function once(event, handler, options) {
    return listen(
      event,
      (eventData) => {
        unlisten(event, eventData.id)
        handler(eventData)
      },
      options
    )
  }

  async function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload })
  }

  async function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload })
  }

  // ---- image --------------------------------------------------------------

  class Image extends Resource {
    static async new(rgba, width, height) {
      const rid = await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height })
      return new Image(rid)
    }

    static async fromBytes(bytes) {
      const rid = await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) })
      return new Image(rid)
    }

    static async fromPath(path) {
      const rid = await invoke('plugin:image|from_path', { path })
      return new Image(rid)
    }

    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }))
    }

    async size() {
      return invoke('plugin:image|size', { rid: this.rid })
    }
  }

  // An image argument: an Image travels as its rid, a path as text, bytes as
  // the list of their values (the bridge writes typed arrays and buffers so).
  function transformImage(image) {
    if (image == null) return null
    if (image instanceof Image) return image.rid
    return image
  }

  // ---- menu ---------------------------------------------------------------

  const NativeIcon = Object.freeze(
    Object.fromEntries(
      [
        'Add', 'Advanced', 'Bluetooth', 'Bookmarks', 'Caution', 'ColorPanel', 'ColumnView', 'Computer',
        'EnterFullScreen', 'Everyone', 'ExitFullScreen', 'FlowView', 'Folder', 'FolderBurnable', 'FolderSmart',
        'FollowLinkFreestanding', 'FontPanel', 'GoLeft', 'GoRight', 'Home', 'IChatTheater', 'IconView', 'Info',
        'InvalidDataFreestanding', 'LeftFacingTriangle', 'ListView', 'LockLocked', 'LockUnlocked',
        'MenuMixedState', 'MenuOnState', 'MobileMe', 'MultipleDocuments', 'Network', 'Path', 'PreferencesGeneral',
        'QuickLook', 'RefreshFreestanding', 'Refresh', 'Remove', 'RevealFreestanding', 'RightFacingTriangle',
        'Share', 'Slideshow', 'SmartBadge', 'StatusAvailable', 'StatusNone', 'StatusPartiallyAvailable',
        'StatusUnavailable', 'StopProgressFreestanding', 'StopProgress', 'TrashEmpty', 'TrashFull', 'User',
        'UserAccounts', 'UserGroup', 'UserGuest'
      ].map((name) => [name, name])
    )
  )

  const itemReference = (item) => [item.rid, item.kind]

  // Menu item options as the menu commands read them: nested items become
  // item references or options of their own, images their image argument,
  // and every item with an action gets a channel for its activations.
  // The channels made on the way are added to `channels`.
  function menuOptions(options, channels) {
    if (options === null || typeof options !== 'object') return options
    const prepared = { ...options }
    delete prepared.action
    if (typeof options.action === 'function') {
      prepared.handler = new Channel(options.action)
      channels.push(prepared.handler)
    }
    if (options.icon !== undefined && typeof options.icon !== 'string') {
      prepared.icon = transformImage(options.icon)
    }
    if (options.item !== null && typeof options.item === 'object' && options.item.About) {
      const about = { ...options.item.About }
      if (about.icon !== undefined) about.icon = transformImage(about.icon)
      prepared.item = { About: about }
    }
    if (Array.isArray(options.items)) {
      prepared.items = options.items.map((item) => menuItemArgument(item, channels))
    }
    return prepared
  }

  function menuItemArgument(item, channels) {
    if (item instanceof MenuItemBase) return itemReference(item)
    return menuOptions(item, channels)
  }

  function menuItemArguments(items, channels) {
    return (Array.isArray(items) ? items : [items]).map((item) => menuItemArgument(item, channels))
  }

  async function newMenuObject(kind, options) {
    const handler = new Channel()
    const channels = [handler]
    let prepared = options
    if (options !== null && typeof options === 'object') {
      const { action, ...rest } = options
      if (typeof action === 'function') handler.onmessage = action
      prepared = menuOptions(rest, channels)
    }
    return withChannel(channels, () => invoke('plugin:menu|new', { kind, options: prepared, handler }))
  }

  class MenuItemBase extends Resource {
    #id
    #kind

    constructor(rid, id, kind) {
      super(rid)
      this.#id = id
      this.#kind = kind
    }

    get id() {
      return this.#id
    }

    get kind() {
      return this.#kind
    }
  }

  function menuCall(item, command, args = {}) {
    return invoke(`plugin:menu|${command}`, { rid: item.rid, kind: item.kind, ...args })
  }

  // Members shared by several menu classes, attached below class by class.
  const menuMembers = {
    async text() {
      return menuCall(this, 'text')
    },
    async setText(text) {
      return menuCall(this, 'set_text', { text })
    },
    async isEnabled() {
      return menuCall(this, 'is_enabled')
    },
    async setEnabled(enabled) {
      return menuCall(this, 'set_enabled', { enabled })
    },
    async setAccelerator(accelerator) {
      return menuCall(this, 'set_accelerator', { accelerator })
    },
    async setIcon(icon) {
      return menuCall(this, 'set_icon', { icon: transformImage(icon) })
    },
    async append(items) {
      const channels = []
      const prepared = menuItemArguments(items, channels)
      return withChannel(channels, () => menuCall(this, 'append', { items: prepared }))
    },
    async prepend(items) {
      const channels = []
      const prepared = menuItemArguments(items, channels)
      return withChannel(channels, () => menuCall(this, 'prepend', { items: prepared }))
    },
    async insert(items, position) {
      const channels = []
      const prepared = menuItemArguments(items, channels)
      return withChannel(channels, () => menuCall(this, 'insert', { items: prepared, position }))
    },
    async remove(item) {
      return menuCall(this, 'remove', { item: itemReference(item) })
    },
    async removeAt(position) {
      const removed = await menuCall(this, 'remove_at', { position })
      return removed == null ? null : itemFromKind(removed)
    },
    async items() {
      return (await menuCall(this, 'items')).map(itemFromKind)
    },
    async get(id) {
      const found = await menuCall(this, 'get', { id })
      return found == null ? null : itemFromKind(found)
    },
    async popup(at, window) {
      return menuCall(this, 'popup', {
        window: window == null ? null : typeof window === 'string' ? window : window.label,
        at: asPosition(at)
      })
    }
  }

  function attach(Class, names) {
    for (const name of names) {
      Object.defineProperty(Class.prototype, name, {
        value: menuMembers[name],
        writable: true,
        configurable: true
      })
    }
  }

  class MenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'MenuItem')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('MenuItem', options)
      return new MenuItem(rid, id)
    }
  }
  attach(MenuItem, ['text', 'setText', 'isEnabled', 'setEnabled', 'setAccelerator'])

  class CheckMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Check')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Check', options)
      return new CheckMenuItem(rid, id)
    }

    async isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid })
    }

    async setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked })
    }
  }
  attach(CheckMenuItem, ['text', 'setText', 'isEnabled', 'setEnabled', 'setAccelerator'])

  class IconMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Icon')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Icon', options)
      return new IconMenuItem(rid, id)
    }
  }
  attach(IconMenuItem, ['text', 'setText', 'isEnabled', 'setEnabled', 'setAccelerator', 'setIcon'])

  class PredefinedMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Predefined')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Predefined', options)
      return new PredefinedMenuItem(rid, id)
    }
  }
  attach(PredefinedMenuItem, ['text', 'setText'])

  class Submenu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Submenu')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Submenu', options)
      return new Submenu(rid, id)
    }

    async setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid })
    }

    async setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid })
    }
  }
  attach(Submenu, [
    'text', 'setText', 'isEnabled', 'setEnabled', 'setIcon',
    'append', 'prepend', 'insert', 'remove', 'removeAt', 'items', 'get', 'popup'
  ])

  class Menu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Menu')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Menu', options)
      return new Menu(rid, id)
    }

    static async default() {
      const [rid, id] = await invoke('plugin:menu|create_default')
      return new Menu(rid, id)
    }

    async setAsAppMenu() {
      const previous = await invoke('plugin:menu|set_as_app_menu', { rid: this.rid })
      return previous == null ? null : new Menu(previous[0], previous[1])
    }

    async setAsWindowMenu(window) {
      const previous = await invoke('plugin:menu|set_as_window_menu', {
        rid: this.rid,
        window: window == null ? null : typeof window === 'string' ? window : window.label
      })
      return previous == null ? null : new Menu(previous[0], previous[1])
    }
  }
  attach(Menu, ['append', 'prepend', 'insert', 'remove', 'removeAt', 'items', 'get', 'popup'])

  // An item as the menu commands answer it: [rid, id, kind].
  function itemFromKind([rid, id, kind]) {
    switch (kind) {
      case 'Submenu':
        return new Submenu(rid, id)
      case 'Predefined':
        return new PredefinedMenuItem(rid, id)
      case 'Check':
        return new CheckMenuItem(rid, id)
      case 'Icon':
        return new IconMenuItem(rid, id)
      case 'Menu':
        return new Menu(rid, id)
      default:
        return new MenuItem(rid, id)
    }
  }

  // ---- path ---------------------------------------------------------------

  const BaseDirectory = Object.freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8,
    Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15,
    AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22, Template: 23
  })

  const directory = (name) => async () => invoke('plugin:path|resolve_directory', { directory: BaseDirectory[name] })

  const pathModule = {
    appCacheDir: directory('AppCache'),
    appConfigDir: directory('AppConfig'),
    appDataDir: directory('AppData'),
    appLocalDataDir: directory('AppLocalData'),
    appLogDir: directory('AppLog'),
    audioDir: directory('Audio'),
    async basename(path, ext) {
      return invoke('plugin:path|basename', { path, ext })
    },
    cacheDir: directory('Cache'),
    configDir: directory('Config'),
    dataDir: directory('Data'),
    // Read from the path module's page data: no call to the native side.
    delimiter() {
      return bridge().plugins.path.delimiter
    },
    desktopDir: directory('Desktop'),
    async dirname(path) {
      return invoke('plugin:path|dirname', { path })
    },
    documentDir: directory('Document'),
    downloadDir: directory('Download'),
    executableDir: directory('Executable'),
    async extname(path) {
      return invoke('plugin:path|extname', { path })
    },
    fontDir: directory('Font'),
    homeDir: directory('Home'),
    async isAbsolute(path) {
      return invoke('plugin:path|is_absolute', { path })
    },
    async join(...paths) {
      return invoke('plugin:path|join', { paths })
    },
    localDataDir: directory('LocalData'),
    async normalize(path) {
      return invoke('plugin:path|normalize', { path })
    },
    pictureDir: directory('Picture'),
    publicDir: directory('Public'),
    async resolve(...paths) {
      return invoke('plugin:path|resolve', { paths })
    },
    async resolveResource(resourcePath) {
      return invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path: resourcePath })
    },
    resourceDir: directory('Resource'),
    runtimeDir: directory('Runtime'),
    sep() {
      return bridge().plugins.path.sep
    },
    tempDir: directory('Temp'),
    templateDir: directory('Template'),
    videoDir: directory('Video')
  }

  // ---- tray ---------------------------------------------------------------

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid)
      this.id = id
    }

    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id })
      return rid == null ? null : new TrayIcon(rid, id)
    }

    static async removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id })
    }

    static async new(options) {
      const prepared = options == null ? {} : { ...options }
      const handler = new Channel()
      if (typeof prepared.action === 'function') {
        const action = prepared.action
        handler.onmessage = (event) => action(trayEvent(event))
      }
      delete prepared.action
      if (prepared.menu) prepared.menu = itemReference(prepared.menu)
      if (prepared.icon !== undefined) prepared.icon = transformImage(prepared.icon)
      const [rid, id] = await withChannel(handler, () => invoke('plugin:tray|new', { options: prepared, handler }))
      return new TrayIcon(rid, id)
    }

    async setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) })
    }

    async setMenu(menu) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menu == null ? null : itemReference(menu) })
    }

    async setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip })
    }

    async setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title })
    }

    async setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible })
    }

    async setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path })
    }

    async setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate })
    }

    async setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', { rid: this.rid, icon: transformImage(icon), asTemplate })
    }

    // Both names set the one native setting.
    async setMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }

    async setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }
  }

  // Positions and sizes of a tray event as the dpi classes.
  function trayEvent(event) {
    if (event === null || typeof event !== 'object') return event
    const mapped = { ...event }
    if (event.position) mapped.position = new PhysicalPosition(event.position)
    if (event.rect) {
      mapped.rect = {
        position: new PhysicalPosition(event.rect.position.Physical || event.rect.position),
        size: new PhysicalSize(event.rect.size.Physical || event.rect.size)
      }
    }
    return mapped
  }

  // ---- window -------------------------------------------------------------

  const UserAttentionType = Object.freeze({ Critical: 1, Informational: 2 })

  const ProgressBarStatus = Object.freeze({
    None: 'none', Normal: 'normal', Indeterminate: 'indeterminate', Paused: 'paused', Error: 'error'
  })

  const EffectState = Object.freeze({
    FollowsWindowActiveState: 'followsWindowActiveState', Active: 'active', Inactive: 'inactive'
  })

  const Effect = Object.freeze(
    Object.fromEntries(
      [
        'AppearanceBased', 'Light', 'Dark', 'MediumLight', 'UltraDark', 'Titlebar', 'Selection', 'Menu',
        'Popover', 'Sidebar', 'HeaderView', 'Sheet', 'WindowBackground', 'HudWindow', 'FullScreenUI', 'Tooltip',
        'ContentBackground', 'UnderWindowBackground', 'UnderPageBackground', 'Mica', 'Blur', 'Acrylic',
        'Tabbed', 'TabbedDark', 'TabbedLight'
      ].map((name) => [name, name[0].toLowerCase() + name.slice(1)])
    )
  )

  class CloseRequestedEvent {
    #preventDefault = false

    constructor(event) {
      this.event = event.event
      this.id = event.id
    }

    preventDefault() {
      this.#preventDefault = true
    }

    isPreventDefault() {
      return this.#preventDefault
    }
  }

  // The two events that a window or web view object emits itself once its
  // create command has succeeded or failed; they never reach the native side.
  const CREATED_EVENT = 'casement://created'
  const ERROR_EVENT = 'casement://error'
  const isLocalEvent = (event) => event === CREATED_EVENT || event === ERROR_EVENT

  // Listening and emitting for window, web view and combined objects:
  // object-local events stay in the object's own table, everything else goes
  // through the event module with the object's target.
  function localEventMembers(targetKind) {
    return {
      async listen(event, handler) {
        if (isLocalEvent(event)) {
          const handlers = (this._localListeners[event] ||= [])
          handlers.push(handler)
          return async () => {
            const index = handlers.indexOf(handler)
            if (index !== -1) handlers.splice(index, 1)
          }
        }
        return listen(event, handler, { target: { kind: targetKind, label: this.label } })
      },
      async once(event, handler) {
        if (isLocalEvent(event)) {
          const stop = await this.listen(event, (eventData) => {
            stop()
            handler(eventData)
          })
          return stop
        }
        return once(event, handler, { target: { kind: targetKind, label: this.label } })
      },
      async emit(event, payload) {
        if (isLocalEvent(event)) {
          this._emitLocal(event, payload)
          return
        }
        return emit(event, payload)
      },
      async emitTo(target, event, payload) {
        if (isLocalEvent(event)) {
          this._emitLocal(event, payload)
          return
        }
        return emitTo(target, event, payload)
      }
    }
  }

  // Sets up an object's local event table and, unless asked to skip it,
  // sends its create command and reports the outcome as a local event.
  function initialiseCreatable(object, label, options, create) {
    object.label = label
    Object.defineProperty(object, '_localListeners', { value: Object.create(null) })
    Object.defineProperty(object, '_emitLocal', {
      value(event, payload) {
        for (const handler of [...(object._localListeners[event] || [])]) {
          handler({ event, id: -1, payload })
        }
      }
    })
    if (!(options && options.skip)) {
      create().then(
        () => object._emitLocal(CREATED_EVENT, null),
        (failure) => object._emitLocal(ERROR_EVENT, failure)
      )
    }
  }

  const labelOf = (value) => (value == null ? value : typeof value === 'string' ? value : value.label)

  function mapMonitor(monitor) {
    if (monitor == null) return null
    return {
      name: monitor.name,
      scaleFactor: monitor.scaleFactor,
      position: new PhysicalPosition(monitor.position),
      size: new PhysicalSize(monitor.size),
      workArea: {
        position: new PhysicalPosition(monitor.workArea.position),
        size: new PhysicalSize(monitor.workArea.size)
      }
    }
  }

  // Merges the four drag events into one handler, on the object's target.
  async function listenDragDrop(object, handler) {
    const stops = await Promise.all([
      object.listen(CasementEvent.DRAG_ENTER, (event) =>
        handler({ ...event, payload: { type: 'enter', paths: event.payload.paths, position: new PhysicalPosition(event.payload.position) } })
      ),
      object.listen(CasementEvent.DRAG_OVER, (event) =>
        handler({ ...event, payload: { type: 'over', position: new PhysicalPosition(event.payload.position) } })
      ),
      object.listen(CasementEvent.DRAG_DROP, (event) =>
        handler({ ...event, payload: { type: 'drop', paths: event.payload.paths, position: new PhysicalPosition(event.payload.position) } })
      ),
      object.listen(CasementEvent.DRAG_LEAVE, (event) => handler({ ...event, payload: { type: 'leave' } }))
    ])
    return () => {
      for (const stop of stops) stop()
    }
  }

  class Window {
    constructor(label, options = {}) {
      initialiseCreatable(this, label, options, () => {
        const prepared = { ...options, label }
        if (options && options.parent !== undefined) prepared.parent = labelOf(options.parent)
        return invoke('plugin:window|create', { options: prepared })
      })
    }

    static async getByLabel(label) {
      return (await getAllWindows()).find((window) => window.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWindow()
    }

    static async getAll() {
      return getAllWindows()
    }

    static async getFocusedWindow() {
      for (const window of await getAllWindows()) {
        if (await window.isFocused()) return window
      }
      return null
    }

    async requestUserAttention(requestType) {
      const value =
        requestType === UserAttentionType.Critical
          ? { type: 'Critical' }
          : requestType === UserAttentionType.Informational
            ? { type: 'Informational' }
            : null
      return windowCall(this, 'request_user_attention', { value })
    }

    async clearEffects() {
      return windowCall(this, 'set_effects', { value: null })
    }

    async setSize(size) {
      return windowCall(this, 'set_size', { value: asSize(size) })
    }

    async setMinSize(size) {
      return windowCall(this, 'set_min_size', { value: asSize(size) })
    }

    async setMaxSize(size) {
      return windowCall(this, 'set_max_size', { value: asSize(size) })
    }

    async setSizeConstraints(constraints) {
      const logical = (value) => (value == null ? null : { Logical: value })
      const given = constraints || {}
      return windowCall(this, 'set_size_constraints', {
        value: {
          minWidth: logical(given.minWidth),
          minHeight: logical(given.minHeight),
          maxWidth: logical(given.maxWidth),
          maxHeight: logical(given.maxHeight)
        }
      })
    }

    async setPosition(position) {
      return windowCall(this, 'set_position', { value: asPosition(position) })
    }

    async setCursorPosition(position) {
      return windowCall(this, 'set_cursor_position', { value: asPosition(position) })
    }

    async setIcon(icon) {
      return windowCall(this, 'set_icon', { value: transformImage(icon) })
    }

    async setOverlayIcon(icon) {
      return windowCall(this, 'set_overlay_icon', { value: icon == null ? undefined : transformImage(icon) })
    }

    async setBackgroundColor(color) {
      return invoke('plugin:window|set_background_color', { color })
    }

    async onResized(handler) {
      return this.listen(CasementEvent.WINDOW_RESIZED, (event) => {
        handler({ ...event, payload: new PhysicalSize(event.payload) })
      })
    }

    async onMoved(handler) {
      return this.listen(CasementEvent.WINDOW_MOVED, (event) => {
        handler({ ...event, payload: new PhysicalPosition(event.payload) })
      })
    }

    // The shell leaves closing to the page while such a listener exists: the
    // window is destroyed after the handler unless it called preventDefault.
    async onCloseRequested(handler) {
      return this.listen(CasementEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const request = new CloseRequestedEvent(event)
        await handler(request)
        if (!request.isPreventDefault()) {
          await this.destroy()
        }
      })
    }

    async onDragDropEvent(handler) {
      return listenDragDrop(this, handler)
    }

    async onFocusChanged(handler) {
      const stopFocus = await this.listen(CasementEvent.WINDOW_FOCUS, (event) => handler({ ...event, payload: true }))
      const stopBlur = await this.listen(CasementEvent.WINDOW_BLUR, (event) => handler({ ...event, payload: false }))
      return () => {
        stopFocus()
        stopBlur()
      }
    }

    async onScaleChanged(handler) {
      return this.listen(CasementEvent.WINDOW_SCALE_FACTOR_CHANGED, (event) => {
        handler({ ...event, payload: { scaleFactor: event.payload.scaleFactor, size: new PhysicalSize(event.payload.size) } })
      })
    }

    async onThemeChanged(handler) {
      return this.listen(CasementEvent.WINDOW_THEME_CHANGED, handler)
    }
  }

  function windowCall(window, command, args = {}) {
    return invoke(`plugin:window|${command}`, { label: window.label, ...args })
  }

  const windowPrototypeMembers = {}
  // Commands that take the label alone, by method name; some answers are
  // turned into dpi classes.
  const labelOnlyWindowCommands = {
    scaleFactor: 'scale_factor',
    innerPosition: ['inner_position', PhysicalPosition],
    outerPosition: ['outer_position', PhysicalPosition],
    innerSize: ['inner_size', PhysicalSize],
    outerSize: ['outer_size', PhysicalSize],
    isFullscreen: 'is_fullscreen',
    isMinimized: 'is_minimized',
    isMaximized: 'is_maximized',
    isFocused: 'is_focused',
    isDecorated: 'is_decorated',
    isResizable: 'is_resizable',
    isMaximizable: 'is_maximizable',
    isMinimizable: 'is_minimizable',
    isClosable: 'is_closable',
    isVisible: 'is_visible',
    title: 'title',
    theme: 'theme',
    isAlwaysOnTop: 'is_always_on_top',
    activityName: 'activity_name',
    sceneIdentifier: 'scene_identifier',
    center: 'center',
    isEnabled: 'is_enabled',
    maximize: 'maximize',
    unmaximize: 'unmaximize',
    toggleMaximize: 'toggle_maximize',
    minimize: 'minimize',
    unminimize: 'unminimize',
    show: 'show',
    hide: 'hide',
    close: 'close',
    destroy: 'destroy',
    setFocus: 'set_focus',
    startDragging: 'start_dragging'
  }
  for (const [name, command] of Object.entries(labelOnlyWindowCommands)) {
    const [commandName, Result] = Array.isArray(command) ? command : [command, null]
    windowPrototypeMembers[name] = async function () {
      const answer = await windowCall(this, commandName)
      return Result ? new Result(answer) : answer
    }
  }
  // Setters that pass their one argument as "value".
  const valueWindowCommands = {
    setResizable: 'set_resizable',
    setEnabled: 'set_enabled',
    setMaximizable: 'set_maximizable',
    setMinimizable: 'set_minimizable',
    setClosable: 'set_closable',
    setTitle: 'set_title',
    setDecorations: 'set_decorations',
    setShadow: 'set_shadow',
    setEffects: 'set_effects',
    setAlwaysOnTop: 'set_always_on_top',
    setAlwaysOnBottom: 'set_always_on_bottom',
    setContentProtected: 'set_content_protected',
    setFullscreen: 'set_fullscreen',
    setSimpleFullscreen: 'set_simple_fullscreen',
    setFocusable: 'set_focusable',
    setSkipTaskbar: 'set_skip_taskbar',
    setCursorGrab: 'set_cursor_grab',
    setCursorVisible: 'set_cursor_visible',
    setCursorIcon: 'set_cursor_icon',
    setIgnoreCursorEvents: 'set_ignore_cursor_events',
    startResizeDragging: 'start_resize_dragging',
    setBadgeCount: 'set_badge_count',
    setBadgeLabel: 'set_badge_label',
    setProgressBar: 'set_progress_bar',
    setVisibleOnAllWorkspaces: 'set_visible_on_all_workspaces',
    setTitleBarStyle: 'set_title_bar_style',
    setTheme: 'set_theme'
  }
  for (const [name, command] of Object.entries(valueWindowCommands)) {
    windowPrototypeMembers[name] = async function (value) {
      return windowCall(this, command, { value })
    }
  }
  Object.assign(windowPrototypeMembers, localEventMembers('Window'))
  for (const [name, value] of Object.entries(windowPrototypeMembers)) {
    Object.defineProperty(Window.prototype, name, { value, writable: true, configurable: true })
  }

  function getCurrentWindow() {
    return new Window(bridge().metadata.currentWindow.label, { skip: true })
  }

  async function getAllWindows() {
    return (await invoke('plugin:window|get_all_windows')).map((label) => new Window(label, { skip: true }))
  }

  async function currentMonitor() {
    return mapMonitor(await invoke('plugin:window|current_monitor'))
  }

  async function primaryMonitor() {
    return mapMonitor(await invoke('plugin:window|primary_monitor'))
  }

  async function monitorFromPoint(x, y) {
    return mapMonitor(await invoke('plugin:window|monitor_from_point', { x, y }))
  }

  async function availableMonitors() {
    return (await invoke('plugin:window|available_monitors')).map(mapMonitor)
  }

  async function cursorPosition() {
    return new PhysicalPosition(await invoke('plugin:window|cursor_position'))
  }

  // ---- webview ------------------------------------------------------------

  class Webview {
    constructor(window, label, options = {}) {
      this.window = window
      initialiseCreatable(this, label, options, () =>
        invoke('plugin:webview|create_webview', { windowLabel: window.label, options: { ...options, label } })
      )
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

  // ---- webviewWindow ------------------------------------------------------

  class WebviewWindow {
    constructor(label, options = {}) {
      initialiseCreatable(this, label, options, () => {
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
        Object.defineProperty(WebviewWindow.prototype, name, Object.getOwnPropertyDescriptor(Base.prototype, name))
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

  // ---- app ----------------------------------------------------------------

  const BundleType = Object.freeze({
    Nsis: 'nsis', Msi: 'msi', Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage', App: 'app'
  })

  const appModule = {
    async defaultWindowIcon() {
      const rid = await invoke('plugin:app|default_window_icon')
      return rid == null ? null : new Image(rid)
    },
    async fetchDataStoreIdentifiers() {
      return invoke('plugin:app|fetch_data_store_identifiers')
    },
    async getBundleType() {
      return invoke('plugin:app|bundle_type')
    },
    async getIdentifier() {
      return invoke('plugin:app|identifier')
    },
    async getName() {
      return invoke('plugin:app|name')
    },
    async getCasementVersion() {
      return invoke('plugin:app|casement_version')
    },
    async getVersion() {
      return invoke('plugin:app|version')
    },
    async hide() {
      return invoke('plugin:app|app_hide')
    },
    async onBackButtonPress(handler) {
      return addPluginListener('app', 'back-button', handler)
    },
    async removeDataStore(uuid) {
      return invoke('plugin:app|remove_data_store', { uuid })
    },
    async setDockVisibility(visible) {
      return invoke('plugin:app|set_dock_visibility', { visible })
    },
    async setTheme(theme) {
      return invoke('plugin:app|set_app_theme', { theme })
    },
    async show() {
      return invoke('plugin:app|app_show')
    },
    async supportsMultipleWindows() {
      return invoke('plugin:app|supports_multiple_windows')
    }
  }

  // ---- mocks --------------------------------------------------------------

  // For pages running outside the shell. Inside it the members these replace
  // or delete are read-only, so every function here throws a TypeError there
  // (the bundle runs in strict mode).

  function mockInternals() {
    if (window.__CASEMENT_INTERNALS__ == null) window.__CASEMENT_INTERNALS__ = {}
    if (window.__CASEMENT_EVENT_PLUGIN_INTERNALS__ == null) window.__CASEMENT_EVENT_PLUGIN_INTERNALS__ = {}
  }

  function mockIPC(handler, options) {
    mockInternals()
    const internals = window.__CASEMENT_INTERNALS__
    const callbacks = new Map()
    // Event name → handler ids; a listener's event id is its handler id.
    const listeners = new Map()

    function registerCallback(callback, once = false) {
      const id = crypto.getRandomValues(new Uint32Array(1))[0]
      callbacks.set(id, (data) => {
        if (once) callbacks.delete(id)
        return callback && callback(data)
      })
      return id
    }

    function runCallback(id, data) {
      const callback = callbacks.get(id)
      if (callback) {
        callback(data)
      } else {
        console.warn(`[Casement] Couldn't find callback id ${id}.`)
      }
    }

    function unregisterListener(event, id) {
      const ids = listeners.get(event)
      if (ids) {
        const index = ids.indexOf(id)
        if (index !== -1) ids.splice(index, 1)
      }
      callbacks.delete(id)
    }

    function mockedEvent(cmd, args) {
      switch (cmd) {
        case 'plugin:event|listen': {
          if (!listeners.has(args.event)) listeners.set(args.event, [])
          listeners.get(args.event).push(args.handler)
          return { handled: true, value: args.handler }
        }
        case 'plugin:event|emit': {
          for (const id of [...(listeners.get(args.event) || [])]) {
            runCallback(id, { event: args.event, payload: args.payload ?? null, id })
          }
          return { handled: true, value: null }
        }
        case 'plugin:event|unlisten': {
          unregisterListener(args.event, args.eventId)
          return { handled: true, value: null }
        }
        default:
          return { handled: false }
      }
    }

    internals.invoke = async (cmd, args = {}, _options) => {
      if (options && options.shouldMockEvents) {
        const mocked = mockedEvent(cmd, args)
        if (mocked.handled) return mocked.value
      }
      return handler(cmd, args)
    }
    internals.transformCallback = registerCallback
    internals.unregisterCallback = (id) => callbacks.delete(id)
    internals.runCallback = runCallback
    internals.callbacks = callbacks
    window.__CASEMENT_EVENT_PLUGIN_INTERNALS__.unregisterListener = unregisterListener
  }

  function mockWindows(current, ..._additionalWindows) {
    mockInternals()
    window.__CASEMENT_INTERNALS__.metadata = {
      currentWindow: { label: current },
      currentWebview: { windowLabel: current, label: current }
    }
  }

  function mockConvertFileSrc(osName) {
    mockInternals()
    window.__CASEMENT_INTERNALS__.convertFileSrc = (filePath, protocol = 'asset') => {
      const path = encodeURIComponent(filePath)
      return osName === 'windows' ? `http://${protocol}.localhost/${path}` : `${protocol}://localhost/${path}`
    }
  }

  function clearMocks() {
    const internals = window.__CASEMENT_INTERNALS__
    if (typeof internals === 'object' && internals !== null) {
      delete internals.invoke
      delete internals.transformCallback
      delete internals.unregisterCallback
      delete internals.runCallback
      delete internals.callbacks
      delete internals.convertFileSrc
      delete internals.metadata
    }
    const eventInternals = window.__CASEMENT_EVENT_PLUGIN_INTERNALS__
    if (typeof eventInternals === 'object' && eventInternals !== null) {
      delete eventInternals.unregisterListener
    }
  }

  // ---- the modules --------------------------------------------------------

  // A frozen module object; `getters` become read-only accessors.
  function moduleObject(members, getters = {}) {
    const module = {}
    for (const name of Object.keys({ ...members, ...getters }).sort()) {
      if (name in getters) {
        Object.defineProperty(module, name, { get: getters[name], enumerable: true })
      } else {
        module[name] = members[name]
      }
    }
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
      { CheckMenuItem, IconMenuItem, Menu, MenuItem, PredefinedMenuItem, Submenu, itemFromKind },
      { NativeIcon: () => NativeIcon }
    ),
    mocks: moduleObject({ clearMocks, mockConvertFileSrc, mockIPC, mockWindows }),
    path: moduleObject(pathModule, { BaseDirectory: () => BaseDirectory }),
    tray: moduleObject({ TrayIcon }),
    webview: moduleObject({ Webview, getAllWebviews, getCurrentWebview }),
    webviewWindow: moduleObject({ WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow }),
    window: moduleObject(
      {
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
      },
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
window.__CASEMENT__ = __CASEMENT_API__

// Type declarations of the global page API that the shell installs in every
// page as `window.__CASEMENT__` (see page_api/*.js, page_api_log.js and
// page_api_opener.js). Include this file in a front end's TypeScript project
// to get completion and type errors for every module, class, enumeration and
// command argument.
//
// Every member that calls the native side returns a promise; a call that the
// bridge refuses rejects with the bridge's error, a JSON value (usually a
// string such as "Command plugin:window|set_title not allowed by ACL").

declare namespace Casement {
  // ---- core -----------------------------------------------------------------

  type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | ArrayBufferView

  interface InvokeOptions {
    headers?: HeadersInit
  }

  /** The name of the conversion hook method: an object that has it is sent as its result. */
  type SerializeToIpcKey = '__CASEMENT_TO_IPC_KEY__'

  /** A page channel: the native side sends it messages long after the call that passed it. */
  class Channel<T = unknown> {
    constructor(onmessage?: (response: T) => void)
    readonly id: number
    onmessage: (response: T) => void
    /** The channel reference, "__CHANNEL__:" + id. */
    __CASEMENT_TO_IPC_KEY__(): string
    toJSON(): string
  }

  class PluginListener {
    constructor(plugin: string, event: string, channelId: number)
    plugin: string
    event: string
    channelId: number
    unregister(): Promise<void>
  }

  /** A native object created by an earlier call, named by its resource id until closed. */
  class Resource {
    constructor(rid: number)
    readonly rid: number
    close(): Promise<void>
  }

  type PermissionState = 'granted' | 'denied' | 'prompt' | 'prompt-with-rationale'

  interface CoreModule {
    readonly Channel: typeof Channel
    readonly PluginListener: typeof PluginListener
    readonly Resource: typeof Resource
    readonly SERIALIZE_TO_IPC_FN: SerializeToIpcKey
    addPluginListener<T>(plugin: string, event: string, handler: (payload: T) => void): Promise<PluginListener>
    checkPermissions<T>(plugin: string): Promise<T>
    convertFileSrc(filePath: string, protocol?: string): string
    invoke<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>
    isCasement(): boolean
    requestPermissions<T>(plugin: string): Promise<T>
    transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number
  }

  // ---- dpi ------------------------------------------------------------------

  class LogicalSize {
    constructor(width: number, height: number)
    constructor(size: { width: number; height: number })
    readonly type: 'Logical'
    width: number
    height: number
    toPhysical(scaleFactor: number): PhysicalSize
    __CASEMENT_TO_IPC_KEY__(): { width: number; height: number }
    toJSON(): { width: number; height: number }
  }

  class PhysicalSize {
    constructor(width: number, height: number)
    constructor(size: { width: number; height: number })
    readonly type: 'Physical'
    width: number
    height: number
    toLogical(scaleFactor: number): LogicalSize
    __CASEMENT_TO_IPC_KEY__(): { width: number; height: number }
    toJSON(): { width: number; height: number }
  }

  class Size {
    constructor(size: LogicalSize | PhysicalSize)
    size: LogicalSize | PhysicalSize
    toLogical(scaleFactor: number): LogicalSize
    toPhysical(scaleFactor: number): PhysicalSize
    __CASEMENT_TO_IPC_KEY__(): { Logical: { width: number; height: number } } | { Physical: { width: number; height: number } }
    toJSON(): { Logical: { width: number; height: number } } | { Physical: { width: number; height: number } }
  }

  class LogicalPosition {
    constructor(x: number, y: number)
    constructor(position: { x: number; y: number })
    readonly type: 'Logical'
    x: number
    y: number
    toPhysical(scaleFactor: number): PhysicalPosition
    __CASEMENT_TO_IPC_KEY__(): { x: number; y: number }
    toJSON(): { x: number; y: number }
  }

  class PhysicalPosition {
    constructor(x: number, y: number)
    constructor(position: { x: number; y: number })
    readonly type: 'Physical'
    x: number
    y: number
    toLogical(scaleFactor: number): LogicalPosition
    __CASEMENT_TO_IPC_KEY__(): { x: number; y: number }
    toJSON(): { x: number; y: number }
  }

  class Position {
    constructor(position: LogicalPosition | PhysicalPosition)
    position: LogicalPosition | PhysicalPosition
    toLogical(scaleFactor: number): LogicalPosition
    toPhysical(scaleFactor: number): PhysicalPosition
    __CASEMENT_TO_IPC_KEY__(): { Logical: { x: number; y: number } } | { Physical: { x: number; y: number } }
    toJSON(): { Logical: { x: number; y: number } } | { Physical: { x: number; y: number } }
  }

  type AnySize = LogicalSize | PhysicalSize | Size
  type AnyPosition = LogicalPosition | PhysicalPosition | Position

  interface DpiModule {
    readonly LogicalPosition: typeof LogicalPosition
    readonly LogicalSize: typeof LogicalSize
    readonly PhysicalPosition: typeof PhysicalPosition
    readonly PhysicalSize: typeof PhysicalSize
    readonly Position: typeof Position
    readonly Size: typeof Size
  }

  // ---- event ----------------------------------------------------------------

  interface CasementEventTable {
    readonly WINDOW_RESIZED: 'casement://resize'
    readonly WINDOW_MOVED: 'casement://move'
    readonly WINDOW_CLOSE_REQUESTED: 'casement://close-requested'
    readonly WINDOW_DESTROYED: 'casement://destroyed'
    readonly WINDOW_FOCUS: 'casement://focus'
    readonly WINDOW_BLUR: 'casement://blur'
    readonly WINDOW_SCALE_FACTOR_CHANGED: 'casement://scale-change'
    readonly WINDOW_THEME_CHANGED: 'casement://theme-changed'
    readonly WINDOW_CREATED: 'casement://window-created'
    readonly WINDOW_SUSPENDED: 'casement://suspended'
    readonly WINDOW_RESUMED: 'casement://resumed'
    readonly WEBVIEW_CREATED: 'casement://webview-created'
    readonly DRAG_ENTER: 'casement://drag-enter'
    readonly DRAG_OVER: 'casement://drag-over'
    readonly DRAG_DROP: 'casement://drag-drop'
    readonly DRAG_LEAVE: 'casement://drag-leave'
  }

  type EventName = CasementEventTable[keyof CasementEventTable] | (string & Record<never, never>)

  type EventTarget =
    | { kind: 'Any' }
    | { kind: 'AnyLabel'; label: string }
    | { kind: 'App' }
    | { kind: 'Window'; label: string }
    | { kind: 'Webview'; label: string }
    | { kind: 'WebviewWindow'; label: string }

  interface Event<T> {
    /** The event name. */
    event: EventName
    /** The id of the listener being called; -1 for the object-local created and error events. */
    id: number
    payload: T
  }

  type EventCallback<T> = (event: Event<T>) => void
  type UnlistenFn = () => void | Promise<void>

  interface Options {
    /** A label is the target {kind: "AnyLabel", label}. */
    target?: string | EventTarget
  }

  interface EventModule {
    readonly CasementEvent: CasementEventTable
    emit<T>(event: string, payload?: T): Promise<void>
    emitTo<T>(target: EventTarget | string, event: string, payload?: T): Promise<void>
    listen<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>
    once<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>
  }

  // ---- image ----------------------------------------------------------------

  interface ImageSize {
    width: number
    height: number
  }

  class Image extends Resource {
    static new(rgba: number[] | Uint8Array | ArrayBuffer, width: number, height: number): Promise<Image>
    static fromBytes(bytes: number[] | Uint8Array | ArrayBuffer): Promise<Image>
    static fromPath(path: string): Promise<Image>
    rgba(): Promise<Uint8Array>
    size(): Promise<ImageSize>
  }

  /** An image argument: an Image, a file path, or the raw image bytes. */
  type ImageArgument = Image | string | number[] | Uint8Array | ArrayBuffer

  interface ImageModule {
    readonly Image: typeof Image
    transformImage<T>(image: ImageArgument | null | undefined): T
  }

  // ---- menu -----------------------------------------------------------------

  type NativeIconName =
    | 'Add' | 'Advanced' | 'Bluetooth' | 'Bookmarks' | 'Caution' | 'ColorPanel' | 'ColumnView' | 'Computer'
    | 'EnterFullScreen' | 'Everyone' | 'ExitFullScreen' | 'FlowView' | 'Folder' | 'FolderBurnable' | 'FolderSmart'
    | 'FollowLinkFreestanding' | 'FontPanel' | 'GoLeft' | 'GoRight' | 'Home' | 'IChatTheater' | 'IconView' | 'Info'
    | 'InvalidDataFreestanding' | 'LeftFacingTriangle' | 'ListView' | 'LockLocked' | 'LockUnlocked'
    | 'MenuMixedState' | 'MenuOnState' | 'MobileMe' | 'MultipleDocuments' | 'Network' | 'Path'
    | 'PreferencesGeneral' | 'QuickLook' | 'RefreshFreestanding' | 'Refresh' | 'Remove' | 'RevealFreestanding'
    | 'RightFacingTriangle' | 'Share' | 'Slideshow' | 'SmartBadge' | 'StatusAvailable' | 'StatusNone'
    | 'StatusPartiallyAvailable' | 'StatusUnavailable' | 'StopProgressFreestanding' | 'StopProgress' | 'TrashEmpty'
    | 'TrashFull' | 'User' | 'UserAccounts' | 'UserGroup' | 'UserGuest'

  type NativeIconTable = { readonly [Name in NativeIconName]: Name }

  type MenuItemKind = 'MenuItem' | 'Check' | 'Icon' | 'Predefined' | 'Submenu' | 'Menu'

  interface MenuItemOptions {
    id?: string
    text: string
    enabled?: boolean
    accelerator?: string
    /** Called with the item's id when the user picks it. */
    action?: (id: string) => void
  }

  interface CheckMenuItemOptions extends MenuItemOptions {
    checked?: boolean
  }

  interface IconMenuItemOptions extends MenuItemOptions {
    icon?: NativeIconName | ImageArgument
  }

  interface AboutMetadata {
    name?: string
    version?: string
    shortVersion?: string
    authors?: string[]
    comments?: string
    copyright?: string
    license?: string
    website?: string
    websiteLabel?: string
    credits?: string
    icon?: ImageArgument
  }

  type PredefinedMenuItemName =
    | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize' | 'Maximize'
    | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit' | 'About' | 'Services'
    | 'BringAllToFront'

  interface PredefinedMenuItemOptions {
    text?: string
    item: PredefinedMenuItemName | { About: AboutMetadata | null }
    accelerator?: string
  }

  type MenuItemArgument =
    | MenuItem
    | CheckMenuItem
    | IconMenuItem
    | PredefinedMenuItem
    | Submenu
    | MenuItemOptions
    | CheckMenuItemOptions
    | IconMenuItemOptions
    | PredefinedMenuItemOptions
    | SubmenuOptions

  interface SubmenuOptions {
    id?: string
    text: string
    enabled?: boolean
    icon?: NativeIconName | ImageArgument
    items?: MenuItemArgument[]
  }

  interface MenuOptions {
    id?: string
    items?: MenuItemArgument[]
  }

  type MenuItemInstance = MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem | Submenu

  abstract class MenuItemBase extends Resource {
    readonly id: string
    readonly kind: MenuItemKind
  }

  class MenuItem extends MenuItemBase {
    private constructor(rid: number, id: string)
    static new(options: MenuItemOptions): Promise<MenuItem>
    text(): Promise<string>
    setText(text: string): Promise<void>
    isEnabled(): Promise<boolean>
    setEnabled(enabled: boolean): Promise<void>
    setAccelerator(accelerator: string | null): Promise<void>
  }

  class CheckMenuItem extends MenuItemBase {
    private constructor(rid: number, id: string)
    static new(options: CheckMenuItemOptions): Promise<CheckMenuItem>
    text(): Promise<string>
    setText(text: string): Promise<void>
    isEnabled(): Promise<boolean>
    setEnabled(enabled: boolean): Promise<void>
    setAccelerator(accelerator: string | null): Promise<void>
    isChecked(): Promise<boolean>
    setChecked(checked: boolean): Promise<void>
  }

  class IconMenuItem extends MenuItemBase {
    private constructor(rid: number, id: string)
    static new(options: IconMenuItemOptions): Promise<IconMenuItem>
    text(): Promise<string>
    setText(text: string): Promise<void>
    isEnabled(): Promise<boolean>
    setEnabled(enabled: boolean): Promise<void>
    setAccelerator(accelerator: string | null): Promise<void>
    setIcon(icon: NativeIconName | ImageArgument | null): Promise<void>
  }

  class PredefinedMenuItem extends MenuItemBase {
    private constructor(rid: number, id: string)
    static new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem>
    text(): Promise<string>
    setText(text: string): Promise<void>
  }

  interface MenuContainer {
    append(items: MenuItemArgument | MenuItemArgument[]): Promise<void>
    prepend(items: MenuItemArgument | MenuItemArgument[]): Promise<void>
    insert(items: MenuItemArgument | MenuItemArgument[], position: number): Promise<void>
    remove(item: MenuItemInstance): Promise<void>
    removeAt(position: number): Promise<MenuItemInstance | null>
    items(): Promise<MenuItemInstance[]>
    get(id: string): Promise<MenuItemInstance | null>
    popup(at?: AnyPosition | null, window?: Window | string | null): Promise<void>
  }

  class Submenu extends MenuItemBase {
    private constructor(rid: number, id: string)
    static new(options: SubmenuOptions): Promise<Submenu>
    text(): Promise<string>
    setText(text: string): Promise<void>
    isEnabled(): Promise<boolean>
    setEnabled(enabled: boolean): Promise<void>
    setIcon(icon: NativeIconName | ImageArgument | null): Promise<void>
    setAsWindowsMenuForNSApp(): Promise<void>
    setAsHelpMenuForNSApp(): Promise<void>
  }
  interface Submenu extends MenuContainer {}

  class Menu extends MenuItemBase {
    private constructor(rid: number, id: string)
    static new(options?: MenuOptions): Promise<Menu>
    static default(): Promise<Menu>
    setAsAppMenu(): Promise<Menu | null>
    setAsWindowMenu(window?: Window | string | null): Promise<Menu | null>
  }
  interface Menu extends MenuContainer {}

  interface MenuModule {
    readonly CheckMenuItem: typeof CheckMenuItem
    readonly IconMenuItem: typeof IconMenuItem
    readonly Menu: typeof Menu
    readonly MenuItem: typeof MenuItem
    readonly NativeIcon: NativeIconTable
    readonly PredefinedMenuItem: typeof PredefinedMenuItem
    readonly Submenu: typeof Submenu
    itemFromKind(item: [rid: number, id: string, kind: MenuItemKind]): MenuItemInstance | Menu
  }

  // ---- mocks ----------------------------------------------------------------

  interface MockIpcOptions {
    /** Serve the event module's listen, emit and unlisten commands from an in-page table. */
    shouldMockEvents?: boolean
  }

  interface MocksModule {
    clearMocks(): void
    mockConvertFileSrc(osName: string): void
    mockIPC(handler: (cmd: string, payload?: InvokeArgs) => unknown, options?: MockIpcOptions): void
    mockWindows(current: string, ...additionalWindows: string[]): void
  }

  // ---- path -----------------------------------------------------------------

  interface BaseDirectoryTable {
    readonly Audio: 1
    readonly Cache: 2
    readonly Config: 3
    readonly Data: 4
    readonly LocalData: 5
    readonly Document: 6
    readonly Download: 7
    readonly Picture: 8
    readonly Public: 9
    readonly Video: 10
    readonly Resource: 11
    readonly Temp: 12
    readonly AppConfig: 13
    readonly AppData: 14
    readonly AppLocalData: 15
    readonly AppCache: 16
    readonly AppLog: 17
    readonly Desktop: 18
    readonly Executable: 19
    readonly Font: 20
    readonly Home: 21
    readonly Runtime: 22
    readonly Template: 23
  }

  interface PathModule {
    readonly BaseDirectory: BaseDirectoryTable
    appCacheDir(): Promise<string>
    appConfigDir(): Promise<string>
    appDataDir(): Promise<string>
    appLocalDataDir(): Promise<string>
    appLogDir(): Promise<string>
    audioDir(): Promise<string>
    basename(path: string, ext?: string): Promise<string>
    cacheDir(): Promise<string>
    configDir(): Promise<string>
    dataDir(): Promise<string>
    /** The delimiter between paths in a list; no call to the native side. */
    delimiter(): string
    desktopDir(): Promise<string>
    dirname(path: string): Promise<string>
    documentDir(): Promise<string>
    downloadDir(): Promise<string>
    executableDir(): Promise<string>
    extname(path: string): Promise<string>
    fontDir(): Promise<string>
    homeDir(): Promise<string>
    isAbsolute(path: string): Promise<boolean>
    join(...paths: string[]): Promise<string>
    localDataDir(): Promise<string>
    normalize(path: string): Promise<string>
    pictureDir(): Promise<string>
    publicDir(): Promise<string>
    resolve(...paths: string[]): Promise<string>
    resolveResource(resourcePath: string): Promise<string>
    resourceDir(): Promise<string>
    runtimeDir(): Promise<string>
    /** The path separator; no call to the native side. */
    sep(): string
    tempDir(): Promise<string>
    templateDir(): Promise<string>
    videoDir(): Promise<string>
  }

  // ---- tray -----------------------------------------------------------------

  interface TrayIconOptions {
    id?: string
    icon?: ImageArgument
    menu?: Menu | Submenu
    tooltip?: string
    title?: string
    tempDirPath?: string
    iconAsTemplate?: boolean
    menuOnLeftClick?: boolean
    showMenuOnLeftClick?: boolean
    action?: (event: unknown) => void
  }

  class TrayIcon extends Resource {
    private constructor(rid: number, id: string)
    readonly id: string
    static getById(id: string): Promise<TrayIcon | null>
    static removeById(id: string): Promise<void>
    static new(options?: TrayIconOptions): Promise<TrayIcon>
    setIcon(icon: ImageArgument | null): Promise<void>
    setMenu(menu: Menu | Submenu | null): Promise<void>
    setTooltip(tooltip: string | null): Promise<void>
    setTitle(title: string | null): Promise<void>
    setVisible(visible: boolean): Promise<void>
    setTempDirPath(path: string | null): Promise<void>
    setIconAsTemplate(asTemplate: boolean): Promise<void>
    setIconWithAsTemplate(icon: ImageArgument | null, asTemplate: boolean): Promise<void>
    setMenuOnLeftClick(onLeft: boolean): Promise<void>
    setShowMenuOnLeftClick(onLeft: boolean): Promise<void>
  }

  interface TrayModule {
    readonly TrayIcon: typeof TrayIcon
  }

  // ---- window ---------------------------------------------------------------

  interface UserAttentionTypeTable {
    readonly Critical: 1
    readonly Informational: 2
  }
  type UserAttentionType = UserAttentionTypeTable[keyof UserAttentionTypeTable]

  interface ProgressBarStatusTable {
    readonly None: 'none'
    readonly Normal: 'normal'
    readonly Indeterminate: 'indeterminate'
    readonly Paused: 'paused'
    readonly Error: 'error'
  }
  type ProgressBarStatus = ProgressBarStatusTable[keyof ProgressBarStatusTable]

  interface EffectStateTable {
    readonly FollowsWindowActiveState: 'followsWindowActiveState'
    readonly Active: 'active'
    readonly Inactive: 'inactive'
  }
  type EffectState = EffectStateTable[keyof EffectStateTable]

  type EffectName =
    | 'AppearanceBased' | 'Light' | 'Dark' | 'MediumLight' | 'UltraDark' | 'Titlebar' | 'Selection' | 'Menu'
    | 'Popover' | 'Sidebar' | 'HeaderView' | 'Sheet' | 'WindowBackground' | 'HudWindow' | 'FullScreenUI' | 'Tooltip'
    | 'ContentBackground' | 'UnderWindowBackground' | 'UnderPageBackground' | 'Mica' | 'Blur' | 'Acrylic'
    | 'Tabbed' | 'TabbedDark' | 'TabbedLight'
  type EffectTable = { readonly [Name in EffectName]: Uncapitalize<Name> }
  type Effect = EffectTable[EffectName]

  interface Effects {
    effects: Effect[]
    state?: EffectState
    radius?: number
    color?: Color
  }

  type Color = [number, number, number] | [number, number, number, number] | { red: number; green: number; blue: number; alpha: number } | string
  type Theme = 'light' | 'dark'
  type TitleBarStyle = 'visible' | 'transparent' | 'overlay'
  type CursorIcon =
    | 'default' | 'crosshair' | 'hand' | 'arrow' | 'move' | 'text' | 'wait' | 'help' | 'progress' | 'notAllowed'
    | 'contextMenu' | 'cell' | 'verticalText' | 'alias' | 'copy' | 'noDrop' | 'grab' | 'grabbing' | 'allScroll'
    | 'zoomIn' | 'zoomOut' | 'eResize' | 'nResize' | 'neResize' | 'nwResize' | 'sResize' | 'seResize' | 'swResize'
    | 'wResize' | 'ewResize' | 'nsResize' | 'neswResize' | 'nwseResize' | 'colResize' | 'rowResize'
  type ResizeDirection = 'East' | 'North' | 'NorthEast' | 'NorthWest' | 'South' | 'SouthEast' | 'SouthWest' | 'West'

  interface ProgressBarState {
    status?: ProgressBarStatus
    progress?: number
  }

  interface SizeConstraints {
    minWidth?: number
    minHeight?: number
    maxWidth?: number
    maxHeight?: number
  }

  interface Monitor {
    name: string | null
    size: PhysicalSize
    position: PhysicalPosition
    workArea: { position: PhysicalPosition; size: PhysicalSize }
    scaleFactor: number
  }

  interface ScaleFactorChanged {
    scaleFactor: number
    size: PhysicalSize
  }

  type DragDropEvent =
    | { type: 'enter'; paths: string[]; position: PhysicalPosition }
    | { type: 'over'; position: PhysicalPosition }
    | { type: 'drop'; paths: string[]; position: PhysicalPosition }
    | { type: 'leave' }

  class CloseRequestedEvent {
    constructor(event: Event<unknown>)
    event: EventName
    id: number
    preventDefault(): void
    isPreventDefault(): boolean
  }

  interface WindowOptions {
    /** Build the object for an existing window: no create command is sent. */
    skip?: boolean
    url?: string
    title?: string
    width?: number
    height?: number
    x?: number
    y?: number
    center?: boolean
    minWidth?: number
    minHeight?: number
    maxWidth?: number
    maxHeight?: number
    resizable?: boolean
    fullscreen?: boolean
    focus?: boolean
    transparent?: boolean
    maximized?: boolean
    visible?: boolean
    decorations?: boolean
    alwaysOnTop?: boolean
    alwaysOnBottom?: boolean
    contentProtected?: boolean
    skipTaskbar?: boolean
    shadow?: boolean
    theme?: Theme
    titleBarStyle?: TitleBarStyle
    parent?: Window | WebviewWindow | string
    visibleOnAllWorkspaces?: boolean
    backgroundColor?: Color
    [option: string]: unknown
  }

  /** The object-local events that a created object emits itself. */
  type LocalEventName = 'casement://created' | 'casement://error'

  interface EventEmitting {
    listen<T>(event: EventName | LocalEventName, handler: EventCallback<T>): Promise<UnlistenFn>
    once<T>(event: EventName | LocalEventName, handler: EventCallback<T>): Promise<UnlistenFn>
    emit<T>(event: string, payload?: T): Promise<void>
    emitTo<T>(target: EventTarget | string, event: string, payload?: T): Promise<void>
  }

  interface WindowMethods {
    scaleFactor(): Promise<number>
    innerPosition(): Promise<PhysicalPosition>
    outerPosition(): Promise<PhysicalPosition>
    innerSize(): Promise<PhysicalSize>
    outerSize(): Promise<PhysicalSize>
    isFullscreen(): Promise<boolean>
    isMinimized(): Promise<boolean>
    isMaximized(): Promise<boolean>
    isFocused(): Promise<boolean>
    isDecorated(): Promise<boolean>
    isResizable(): Promise<boolean>
    isMaximizable(): Promise<boolean>
    isMinimizable(): Promise<boolean>
    isClosable(): Promise<boolean>
    isVisible(): Promise<boolean>
    title(): Promise<string>
    theme(): Promise<Theme | null>
    isAlwaysOnTop(): Promise<boolean>
    activityName(): Promise<string | null>
    sceneIdentifier(): Promise<string | null>
    center(): Promise<void>
    requestUserAttention(requestType: UserAttentionType | null): Promise<void>
    setResizable(resizable: boolean): Promise<void>
    setEnabled(enabled: boolean): Promise<void>
    isEnabled(): Promise<boolean>
    setMaximizable(maximizable: boolean): Promise<void>
    setMinimizable(minimizable: boolean): Promise<void>
    setClosable(closable: boolean): Promise<void>
    setTitle(title: string): Promise<void>
    maximize(): Promise<void>
    unmaximize(): Promise<void>
    toggleMaximize(): Promise<void>
    minimize(): Promise<void>
    unminimize(): Promise<void>
    show(): Promise<void>
    hide(): Promise<void>
    close(): Promise<void>
    destroy(): Promise<void>
    setDecorations(decorations: boolean): Promise<void>
    setShadow(enable: boolean): Promise<void>
    setEffects(effects: Effects): Promise<void>
    clearEffects(): Promise<void>
    setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>
    setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void>
    setContentProtected(protected_: boolean): Promise<void>
    setSize(size: AnySize): Promise<void>
    setMinSize(size: AnySize | null | undefined): Promise<void>
    setMaxSize(size: AnySize | null | undefined): Promise<void>
    setSizeConstraints(constraints: SizeConstraints | null | undefined): Promise<void>
    setPosition(position: AnyPosition): Promise<void>
    setFullscreen(fullscreen: boolean): Promise<void>
    setSimpleFullscreen(fullscreen: boolean): Promise<void>
    setFocus(): Promise<void>
    setFocusable(focusable: boolean): Promise<void>
    setIcon(icon: ImageArgument): Promise<void>
    setSkipTaskbar(skip: boolean): Promise<void>
    setCursorGrab(grab: boolean): Promise<void>
    setCursorVisible(visible: boolean): Promise<void>
    setCursorIcon(icon: CursorIcon): Promise<void>
    setBackgroundColor(color: Color | null): Promise<void>
    setCursorPosition(position: AnyPosition): Promise<void>
    setIgnoreCursorEvents(ignore: boolean): Promise<void>
    startDragging(): Promise<void>
    startResizeDragging(direction: ResizeDirection): Promise<void>
    setBadgeCount(count?: number): Promise<void>
    setBadgeLabel(label?: string): Promise<void>
    setOverlayIcon(icon?: ImageArgument): Promise<void>
    setProgressBar(state: ProgressBarState): Promise<void>
    setVisibleOnAllWorkspaces(visible: boolean): Promise<void>
    setTitleBarStyle(style: TitleBarStyle): Promise<void>
    setTheme(theme?: Theme | null): Promise<void>
    onResized(handler: EventCallback<PhysicalSize>): Promise<UnlistenFn>
    onMoved(handler: EventCallback<PhysicalPosition>): Promise<UnlistenFn>
    /** The window is destroyed after the handler unless it calls preventDefault. */
    onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn>
    onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn>
    onFocusChanged(handler: EventCallback<boolean>): Promise<UnlistenFn>
    onScaleChanged(handler: EventCallback<ScaleFactorChanged>): Promise<UnlistenFn>
    onThemeChanged(handler: EventCallback<Theme>): Promise<UnlistenFn>
  }

  class Window {
    constructor(label: string, options?: WindowOptions)
    label: string
    static getByLabel(label: string): Promise<Window | null>
    static getCurrent(): Window
    static getAll(): Promise<Window[]>
    static getFocusedWindow(): Promise<Window | null>
  }
  interface Window extends WindowMethods, EventEmitting {}

  interface WindowModule {
    readonly CloseRequestedEvent: typeof CloseRequestedEvent
    readonly Effect: EffectTable
    readonly EffectState: EffectStateTable
    readonly LogicalPosition: typeof LogicalPosition
    readonly LogicalSize: typeof LogicalSize
    readonly PhysicalPosition: typeof PhysicalPosition
    readonly PhysicalSize: typeof PhysicalSize
    readonly ProgressBarStatus: ProgressBarStatusTable
    readonly UserAttentionType: UserAttentionTypeTable
    readonly Window: typeof Window
    availableMonitors(): Promise<Monitor[]>
    currentMonitor(): Promise<Monitor | null>
    cursorPosition(): Promise<PhysicalPosition>
    getAllWindows(): Promise<Window[]>
    getCurrentWindow(): Window
    monitorFromPoint(x: number, y: number): Promise<Monitor | null>
    primaryMonitor(): Promise<Monitor | null>
  }

  // ---- webview --------------------------------------------------------------

  interface WebviewOptions {
    skip?: boolean
    url?: string
    x?: number
    y?: number
    width?: number
    height?: number
    transparent?: boolean
    focus?: boolean
    zoomHotkeysEnabled?: boolean
    userAgent?: string
    backgroundColor?: Color
    [option: string]: unknown
  }

  interface WebviewMethods {
    position(): Promise<PhysicalPosition>
    size(): Promise<PhysicalSize>
    close(): Promise<void>
    setSize(size: AnySize): Promise<void>
    setPosition(position: AnyPosition): Promise<void>
    setFocus(): Promise<void>
    setAutoResize(autoResize: boolean): Promise<void>
    hide(): Promise<void>
    show(): Promise<void>
    setZoom(scaleFactor: number): Promise<void>
    reparent(window: Window | WebviewWindow | string): Promise<void>
    clearAllBrowsingData(): Promise<void>
    setBackgroundColor(color: Color | null): Promise<void>
    onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn>
  }

  class Webview {
    constructor(window: Window, label: string, options?: WebviewOptions)
    window: Window
    label: string
    static getByLabel(label: string): Promise<Webview | null>
    static getCurrent(): Webview
    static getAll(): Promise<Webview[]>
  }
  interface Webview extends WebviewMethods, EventEmitting {}

  interface WebviewModule {
    readonly Webview: typeof Webview
    getAllWebviews(): Promise<Webview[]>
    getCurrentWebview(): Webview
  }

  // ---- webviewWindow --------------------------------------------------------

  /** A window and its one web view: every Window member, then the Webview members Window lacks. */
  class WebviewWindow {
    constructor(label: string, options?: WindowOptions & WebviewOptions)
    label: string
    static getByLabel(label: string): Promise<WebviewWindow | null>
    static getCurrent(): WebviewWindow
    static getAll(): Promise<WebviewWindow[]>
    setBackgroundColor(color: Color | null): Promise<void>
  }
  interface WebviewWindow
    extends WindowMethods,
      Omit<WebviewMethods, keyof WindowMethods>,
      EventEmitting {}

  interface WebviewWindowModule {
    readonly WebviewWindow: typeof WebviewWindow
    getAllWebviewWindows(): Promise<WebviewWindow[]>
    getCurrentWebviewWindow(): WebviewWindow
  }

  // ---- app ------------------------------------------------------------------

  interface BundleTypeTable {
    readonly Nsis: 'nsis'
    readonly Msi: 'msi'
    readonly Deb: 'deb'
    readonly Rpm: 'rpm'
    readonly AppImage: 'appimage'
    readonly App: 'app'
  }
  type BundleType = BundleTypeTable[keyof BundleTypeTable]

  type DataStoreIdentifier = number[]

  interface AppModule {
    readonly BundleType: BundleTypeTable
    defaultWindowIcon(): Promise<Image | null>
    fetchDataStoreIdentifiers(): Promise<DataStoreIdentifier[]>
    getBundleType(): Promise<BundleType | null>
    getIdentifier(): Promise<string>
    getName(): Promise<string>
    /** The version of the desktop shell that serves the page bridge. */
    getCasementVersion(): Promise<string>
    getVersion(): Promise<string>
    hide(): Promise<void>
    onBackButtonPress(handler: (payload: { canGoBack: boolean }) => void): Promise<PluginListener>
    removeDataStore(uuid: DataStoreIdentifier): Promise<void>
    setDockVisibility(visible: boolean): Promise<void>
    setTheme(theme?: Theme | null): Promise<void>
    show(): Promise<void>
    supportsMultipleWindows(): Promise<boolean>
  }

  // ---- log and opener -------------------------------------------------------

  interface LogLevelTable {
    readonly Trace: 1
    readonly Debug: 2
    readonly Info: 3
    readonly Warn: 4
    readonly Error: 5
  }
  type LogLevel = LogLevelTable[keyof LogLevelTable]

  interface LogOptions {
    file?: string
    line?: number
    keyValues?: Record<string, string | undefined>
  }

  interface LogRecord {
    level: LogLevel
    message: string
  }

  interface LogModule {
    readonly LogLevel: LogLevelTable
    attachConsole(): Promise<UnlistenFn>
    attachLogger(handler: (record: LogRecord) => void): Promise<UnlistenFn>
    debug(message: string, options?: LogOptions): Promise<void>
    error(message: string, options?: LogOptions): Promise<void>
    info(message: string, options?: LogOptions): Promise<void>
    trace(message: string, options?: LogOptions): Promise<void>
    warn(message: string, options?: LogOptions): Promise<void>
  }

  interface OpenerModule {
    openPath(path: string, openWith?: string): Promise<void>
    openUrl(url: string | URL, openWith?: string): Promise<void>
    revealItemInDir(path: string | string[]): Promise<void>
  }

  // ---- the global object ----------------------------------------------------

  interface Api {
    readonly app: AppModule
    readonly core: CoreModule
    readonly dpi: DpiModule
    readonly event: EventModule
    readonly image: ImageModule
    readonly menu: MenuModule
    readonly mocks: MocksModule
    readonly path: PathModule
    readonly tray: TrayModule
    readonly webview: WebviewModule
    readonly webviewWindow: WebviewWindowModule
    readonly window: WindowModule
  }

  /** The global object once the log and opener scripts have added their modules. */
  interface GlobalApi extends Api {
    readonly log: LogModule
    readonly opener: OpenerModule
  }
}

interface Window {
  /** True inside the shell. */
  readonly isCasement?: true
  __CASEMENT__: Casement.GlobalApi
}

declare var __CASEMENT__: Casement.GlobalApi
declare var __CASEMENT_API__: Casement.Api
declare var __CASEMENT_LOG_API__: Casement.LogModule
declare var __CASEMENT_OPENER_API__: Casement.OpenerModule

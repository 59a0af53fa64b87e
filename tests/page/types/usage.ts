// A front end's use of every module of the global page API, checked against
// page/casement.d.ts with `tsc --noEmit` (tools/typecheck). Never run.

export async function everyModule(): Promise<void> {
  const api = window.__CASEMENT__
  const { app, core, dpi, event, image, menu, mocks, path, tray, webview, webviewWindow, log, opener } = api

  // app
  const version: string = await app.getVersion()
  const shell: string = await app.getCasementVersion()
  const bundle: 'nsis' | 'msi' | 'deb' | 'rpm' | 'appimage' | 'app' | null = await app.getBundleType()
  const nsis: 'nsis' = app.BundleType.Nsis
  const multiple: boolean = await app.supportsMultipleWindows()
  await app.setTheme('dark')
  await app.setDockVisibility(false)
  const icon: InstanceType<typeof image.Image> | null = await app.defaultWindowIcon()
  const stores = await app.fetchDataStoreIdentifiers()
  await app.removeDataStore(stores[0])
  const back = await app.onBackButtonPress(({ canGoBack }) => void canGoBack)
  await back.unregister()
  await app.show()
  await app.hide()
  void [version, shell, bundle, nsis, multiple, icon, await app.getName(), await app.getIdentifier()]

  // core
  const answer = await core.invoke<{ width: number }>('plugin:window|inner_size', { label: 'main' })
  const width: number = answer.width
  const channel = new core.Channel<number[]>((numbers) => numbers.length)
  channel.onmessage = (numbers) => void numbers.at(0)
  const reference: string = channel.toJSON()
  const hook: '__CASEMENT_TO_IPC_KEY__' = core.SERIALIZE_TO_IPC_FN
  const callbackId: number = core.transformCallback((data: string) => data.length, true)
  const inShell: boolean = core.isCasement()
  const source: string = core.convertFileSrc('/tmp/a.png', 'asset')
  const listener = await core.addPluginListener<{ x: number }>('app', 'back-button', (payload) => payload.x)
  await listener.unregister()
  await core.checkPermissions<Record<string, string>>('camera')
  await core.requestPermissions('camera')
  void [width, reference, hook, callbackId, inShell, source, channel.id]

  // dpi
  const logical = new dpi.LogicalSize(800, 600)
  const physical: InstanceType<typeof dpi.PhysicalSize> = logical.toPhysical(2)
  const size = new dpi.Size(physical)
  const position = new dpi.Position(new dpi.LogicalPosition({ x: 1, y: 2 }))
  const back2: InstanceType<typeof dpi.LogicalPosition> = new dpi.PhysicalPosition(4, 4).toLogical(2)
  void [size.toLogical(2).width, position.toPhysical(2).x, back2.y]

  // event
  const stop = await event.listen<{ count: number }>('counter', (record) => record.payload.count + record.id)
  await stop()
  await event.once(event.CasementEvent.WINDOW_RESIZED, (record) => record.event, { target: 'main' })
  await event.listen('x', () => {}, { target: { kind: 'WebviewWindow', label: 'main' } })
  await event.emit('counter', { count: 1 })
  await event.emitTo({ kind: 'App' }, 'counter')
  await event.emitTo('main', 'counter', 2)

  // image
  const picture = await image.Image.new(new Uint8Array(4), 1, 1)
  const pixels: Uint8Array = await picture.rgba()
  const { width: imageWidth } = await picture.size()
  await picture.close()
  void [pixels, imageWidth, picture.rid, image.transformImage<number>(picture)]

  // menu
  const quit = await menu.MenuItem.new({ text: 'Quit', accelerator: 'CmdOrCtrl+Q', action: (id) => id.length })
  const check = await menu.CheckMenuItem.new({ text: 'Wrap', checked: true })
  const iconItem = await menu.IconMenuItem.new({ text: 'Home', icon: menu.NativeIcon.Home })
  const separator = await menu.PredefinedMenuItem.new({ item: 'Separator' })
  const about = await menu.PredefinedMenuItem.new({ item: { About: { name: 'Quillet', version: '1.0.0' } } })
  const file = await menu.Submenu.new({ text: 'File', items: [quit, check, { text: 'Inline' }] })
  const bar = await menu.Menu.new({ items: [file, iconItem, separator, about] })
  await bar.append([{ text: 'More', items: [] }])
  await bar.insert(quit, 1)
  const removed = await bar.removeAt(0)
  const items = await bar.items()
  const found = await file.get('quit')
  await bar.popup(new dpi.LogicalPosition(10, 10), 'main')
  const previous = await bar.setAsWindowMenu(api.window.getCurrentWindow())
  await (await menu.Menu.default()).setAsAppMenu()
  await file.setAsHelpMenuForNSApp()
  await check.setChecked(!(await check.isChecked()))
  await quit.setAccelerator(null)
  await iconItem.setIcon(null)
  const again = menu.itemFromKind([1, 'id', 'Check'])
  void [removed, items, found, previous, again, await quit.text(), await file.isEnabled()]

  // mocks (for pages outside the shell)
  mocks.mockIPC((cmd, payload) => (cmd === 'plugin:app|version' ? '0.0.0' : payload), { shouldMockEvents: true })
  mocks.mockWindows('main', 'second')
  mocks.mockConvertFileSrc('windows')
  mocks.clearMocks()

  // path
  const separatorText: string = path.sep()
  const delimiterText: string = path.delimiter()
  const home: string = await path.homeDir()
  const joined: string = await path.join(home, 'a', 'b')
  const logs = await path.appLogDir()
  const resource = await path.resolveResource('icons/icon.png')
  const absolute: boolean = await path.isAbsolute(joined)
  const directory: 17 = path.BaseDirectory.AppLog
  void [separatorText, delimiterText, logs, resource, absolute, directory, await path.basename(joined, '.txt')]
  void [await path.dirname(joined), await path.extname(joined), await path.normalize(joined), await path.resolve('a')]

  // tray (no tray module in this program: every call rejects)
  const trayIcon = await tray.TrayIcon.new({ tooltip: 'Quillet', menu: bar, action: (trayEvent) => trayEvent })
  await trayIcon.setMenuOnLeftClick(true)
  await trayIcon.setShowMenuOnLeftClick(false)
  await trayIcon.setIconWithAsTemplate('icon.png', true)
  await tray.TrayIcon.removeById(trayIcon.id)
  void (await tray.TrayIcon.getById('main'))

  // window
  const current = api.window.getCurrentWindow()
  const inner: InstanceType<typeof dpi.PhysicalSize> = await current.innerSize()
  await current.setSize(new dpi.LogicalSize(1280, 820))
  await current.setMinSize(null)
  await current.setPosition(new dpi.PhysicalPosition(0, 0))
  await current.setSizeConstraints({ minWidth: 400 })
  await current.requestUserAttention(api.window.UserAttentionType.Critical)
  await current.setProgressBar({ status: api.window.ProgressBarStatus.Indeterminate })
  await current.setEffects({ effects: [api.window.Effect.Mica], state: api.window.EffectState.Active })
  await current.clearEffects()
  await current.setCursorIcon('grab')
  await current.startResizeDragging('NorthEast')
  const unlistenClose = await current.onCloseRequested(async (request) => {
    if (!request.isPreventDefault()) request.preventDefault()
  })
  unlistenClose()
  await current.onResized(({ payload }) => payload.width)
  await current.onMoved(({ payload }) => payload.x)
  await current.onFocusChanged(({ payload: focused }) => focused === true)
  await current.onDragDropEvent(({ payload }) => (payload.type === 'drop' ? payload.paths : []))
  await current.onScaleChanged(({ payload }) => payload.scaleFactor * payload.size.width)
  await current.onThemeChanged(({ payload }) => payload === 'dark')
  const created = new api.window.Window('second', { title: 'Second', width: 400 })
  await created.once('casement://created', () => {})
  await created.listen<string>('casement://error', ({ payload }) => payload.length)
  const all: InstanceType<typeof api.window.Window>[] = await api.window.Window.getAll()
  const focused = await api.window.Window.getFocusedWindow()
  const monitor = await api.window.currentMonitor()
  const monitors = await api.window.availableMonitors()
  void [inner, all, focused, monitor && monitor.workArea.size.width, monitors, await api.window.cursorPosition()]
  void [await api.window.monitorFromPoint(1, 2), await api.window.primaryMonitor(), await current.title()]

  // webview
  const view = webview.getCurrentWebview()
  await view.setZoom(1.25)
  await view.reparent(current)
  const viewSize = await view.size()
  const views = await webview.getAllWebviews()
  const inner2 = new webview.Webview(current, 'inner', { url: 'https://example.com', width: 100 })
  void [viewSize.height, views, inner2.window.label, await webview.Webview.getByLabel('main')]

  // webviewWindow: window members, then web view members
  const both = webviewWindow.getCurrentWebviewWindow()
  await both.setBackgroundColor([255, 255, 255])
  await both.setZoom(1)
  await both.setTitle('Quillet Dev')
  const maximized: boolean = await both.isMaximized()
  const windows = await webviewWindow.getAllWebviewWindows()
  void [maximized, windows, new webviewWindow.WebviewWindow('third', { skip: true })]

  // log
  await log.info('started', { file: 'main.ts', line: 1, keyValues: { user: 'me' } })
  await log.error('failed')
  const detach = await log.attachLogger(({ level, message }) => (level === log.LogLevel.Warn ? message : null))
  await detach()
  await log.attachConsole()

  // opener
  await opener.openUrl('https://example.com')
  await opener.openUrl(new URL('mailto:me@example.com'))
  await opener.openPath('/tmp', 'gimp')
  await opener.revealItemInDir(['/tmp/a', '/tmp/b'])

  // The globals
  const sameApi: Casement.Api = __CASEMENT_API__
  const logApi: Casement.LogModule = __CASEMENT_LOG_API__
  const openerApi: Casement.OpenerModule = __CASEMENT_OPENER_API__
  void [sameApi, logApi, openerApi, window.isCasement]
}

'use strict'

// The global page API: its modules, the command each member calls with which
// arguments, and what it makes of the answers, run against the page bridge.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, settle, answer } = require('./harness.js')

const plain = (value) => JSON.parse(JSON.stringify(value))

// A shell page with the module scripts and the page API installed.
function apiPage() {
  const page = createPage()
  for (const script of scripts().page_api_scripts) page.run(script.text)
  const api = page.window.__CASEMENT__
  const calls = () =>
    page.requests.map((request) => ({
      cmd: decodeURIComponent(request.url.slice('ipc://localhost/'.length)),
      args: typeof request.init.body === 'string' ? JSON.parse(request.init.body) : request.init.body
    }))
  // Answers the oldest unanswered request.
  let answered = 0
  const respond = async (value, kind = 'ok') => {
    await settle()
    page.requests[answered++].respond(answer(JSON.stringify(value), { kind }))
    await settle()
  }
  return { page, api, calls, respond }
}

// The commands that each module's members call (command keys by module).
const commandsByModule = {
  app: [
    'app_hide', 'app_show', 'bundle_type', 'default_window_icon', 'fetch_data_store_identifiers', 'identifier', 'name',
    'remove_data_store', 'set_app_theme', 'set_dock_visibility', 'supports_multiple_windows', 'version', 'casement_version'
  ],
  image: ['from_bytes', 'from_path', 'new', 'rgba', 'size'],
  menu: [
    'append', 'create_default', 'get', 'insert', 'is_checked', 'is_enabled', 'items', 'new', 'popup', 'prepend', 'remove',
    'remove_at', 'set_accelerator', 'set_as_app_menu', 'set_as_help_menu_for_nsapp', 'set_as_window_menu',
    'set_as_windows_menu_for_nsapp', 'set_checked', 'set_enabled', 'set_icon', 'set_text', 'text'
  ],
  path: ['basename', 'dirname', 'extname', 'is_absolute', 'join', 'normalize', 'resolve', 'resolve_directory'],
  tray: [
    'get_by_id', 'new', 'remove_by_id', 'set_icon', 'set_icon_as_template', 'set_icon_with_as_template', 'set_menu',
    'set_show_menu_on_left_click', 'set_temp_dir_path', 'set_title', 'set_tooltip', 'set_visible'
  ],
  webview: [
    'clear_all_browsing_data', 'create_webview', 'create_webview_window', 'get_all_webviews', 'reparent',
    'set_webview_auto_resize', 'set_webview_background_color', 'set_webview_focus', 'set_webview_position',
    'set_webview_size', 'set_webview_zoom', 'webview_close', 'webview_hide', 'webview_position', 'webview_show',
    'webview_size'
  ],
  window: [
    'activity_name', 'available_monitors', 'center', 'close', 'create', 'current_monitor', 'cursor_position', 'destroy',
    'get_all_windows', 'hide', 'inner_position', 'inner_size', 'is_always_on_top', 'is_closable', 'is_decorated',
    'is_enabled', 'is_focused', 'is_fullscreen', 'is_maximizable', 'is_maximized', 'is_minimizable', 'is_minimized',
    'is_resizable', 'is_visible', 'maximize', 'minimize', 'monitor_from_point', 'outer_position', 'outer_size',
    'primary_monitor', 'request_user_attention', 'scale_factor', 'scene_identifier', 'set_always_on_bottom',
    'set_always_on_top', 'set_background_color', 'set_badge_count', 'set_badge_label', 'set_closable',
    'set_content_protected', 'set_cursor_grab', 'set_cursor_icon', 'set_cursor_position', 'set_cursor_visible',
    'set_decorations', 'set_effects', 'set_enabled', 'set_focus', 'set_focusable', 'set_fullscreen', 'set_icon',
    'set_ignore_cursor_events', 'set_max_size', 'set_maximizable', 'set_min_size', 'set_minimizable',
    'set_overlay_icon', 'set_position', 'set_progress_bar', 'set_resizable', 'set_shadow', 'set_simple_fullscreen',
    'set_size', 'set_size_constraints', 'set_skip_taskbar', 'set_theme', 'set_title', 'set_title_bar_style',
    'set_visible_on_all_workspaces', 'show', 'start_dragging', 'start_resize_dragging', 'theme', 'title',
    'toggle_maximize', 'unmaximize', 'unminimize'
  ],
  event: ['emit', 'emit_to', 'listen'],
  resources: ['close']
}

const exportsByModule = {
  app: [
    'BundleType', 'defaultWindowIcon', 'fetchDataStoreIdentifiers', 'getBundleType', 'getCasementVersion', 'getIdentifier',
    'getName', 'getVersion', 'hide', 'onBackButtonPress', 'removeDataStore', 'setDockVisibility', 'setTheme', 'show',
    'supportsMultipleWindows'
  ],
  core: [
    'Channel', 'PluginListener', 'Resource', 'SERIALIZE_TO_IPC_FN', 'addPluginListener', 'checkPermissions',
    'convertFileSrc', 'invoke', 'isCasement', 'requestPermissions', 'transformCallback'
  ],
  dpi: ['LogicalPosition', 'LogicalSize', 'PhysicalPosition', 'PhysicalSize', 'Position', 'Size'],
  event: ['CasementEvent', 'emit', 'emitTo', 'listen', 'once'],
  image: ['Image', 'transformImage'],
  menu: ['CheckMenuItem', 'IconMenuItem', 'Menu', 'MenuItem', 'NativeIcon', 'PredefinedMenuItem', 'Submenu', 'itemFromKind'],
  mocks: ['clearMocks', 'mockConvertFileSrc', 'mockIPC', 'mockWindows'],
  path: [
    'BaseDirectory', 'appCacheDir', 'appConfigDir', 'appDataDir', 'appLocalDataDir', 'appLogDir', 'audioDir', 'basename',
    'cacheDir', 'configDir', 'dataDir', 'delimiter', 'desktopDir', 'dirname', 'documentDir', 'downloadDir',
    'executableDir', 'extname', 'fontDir', 'homeDir', 'isAbsolute', 'join', 'localDataDir', 'normalize', 'pictureDir',
    'publicDir', 'resolve', 'resolveResource', 'resourceDir', 'runtimeDir', 'sep', 'tempDir', 'templateDir', 'videoDir'
  ],
  tray: ['TrayIcon'],
  webview: ['Webview', 'getAllWebviews', 'getCurrentWebview'],
  webviewWindow: ['WebviewWindow', 'getAllWebviewWindows', 'getCurrentWebviewWindow'],
  window: [
    'CloseRequestedEvent', 'Effect', 'EffectState', 'LogicalPosition', 'LogicalSize', 'PhysicalPosition', 'PhysicalSize',
    'ProgressBarStatus', 'UserAttentionType', 'Window', 'availableMonitors', 'currentMonitor', 'cursorPosition',
    'getAllWindows', 'getCurrentWindow', 'monitorFromPoint', 'primaryMonitor'
  ],
  log: ['LogLevel', 'attachConsole', 'attachLogger', 'debug', 'error', 'info', 'trace', 'warn'],
  opener: ['openPath', 'openUrl', 'revealItemInDir']
}

test('the global object holds the twelve modules, then log and opener, each frozen with its exports', () => {
  const { page, api } = apiPage()
  assert.deepEqual(Object.keys(api), Object.keys(exportsByModule))
  for (const [name, names] of Object.entries(exportsByModule)) {
    assert.ok(Object.isFrozen(api[name]), `${name} is frozen`)
    assert.deepEqual(Object.keys(api[name]).sort(), [...names].sort(), name)
  }
  for (const name of ['log', 'opener']) {
    const descriptor = Object.getOwnPropertyDescriptor(api, name)
    assert.equal(descriptor.writable, false, `${name} is read-only`)
  }
  assert.equal(page.window.__CASEMENT_API__, api)
  assert.equal(page.window.__CASEMENT_LOG_API__, api.log)
  assert.equal(page.window.__CASEMENT_OPENER_API__, api.opener)
  // An ordinary, writable assignment.
  assert.equal(Object.getOwnPropertyDescriptor(page.window, '__CASEMENT__').writable, true)
})

test('the log and opener scripts do nothing without the global object', () => {
  const page = createPage()
  page.run(scripts().parts.page_api_log)
  page.run(scripts().parts.page_api_opener)
  assert.equal(page.window.__CASEMENT__, undefined)
  assert.equal(page.window.__CASEMENT_LOG_API__, undefined)
  assert.equal(page.window.__CASEMENT_OPENER_API__, undefined)
})

test('enumerations carry the values that travel over the bridge', () => {
  const { api } = apiPage()
  assert.deepEqual(plain(api.app.BundleType), { Nsis: 'nsis', Msi: 'msi', Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage', App: 'app' })
  const directories = [
    'Audio', 'Cache', 'Config', 'Data', 'LocalData', 'Document', 'Download', 'Picture', 'Public', 'Video', 'Resource',
    'Temp', 'AppConfig', 'AppData', 'AppLocalData', 'AppCache', 'AppLog', 'Desktop', 'Executable', 'Font', 'Home',
    'Runtime', 'Template'
  ]
  assert.deepEqual(plain(api.path.BaseDirectory), Object.fromEntries(directories.map((name, index) => [name, index + 1])))
  assert.deepEqual(plain(api.window.UserAttentionType), { Critical: 1, Informational: 2 })
  assert.deepEqual(plain(api.window.ProgressBarStatus), {
    None: 'none', Normal: 'normal', Indeterminate: 'indeterminate', Paused: 'paused', Error: 'error'
  })
  assert.deepEqual(plain(api.window.EffectState), {
    FollowsWindowActiveState: 'followsWindowActiveState', Active: 'active', Inactive: 'inactive'
  })
  assert.equal(Object.keys(api.window.Effect).length, 25)
  assert.equal(api.window.Effect.FullScreenUI, 'fullScreenUI')
  assert.equal(api.window.Effect.HudWindow, 'hudWindow')
  assert.equal(Object.keys(api.menu.NativeIcon).length, 56)
  for (const [name, value] of Object.entries(api.menu.NativeIcon)) assert.equal(value, name)
  assert.deepEqual(plain(api.log.LogLevel), { Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 })
  const events = api.event.CasementEvent
  assert.equal(Object.keys(events).length, 16)
  assert.equal(events.WINDOW_SCALE_FACTOR_CHANGED, 'casement://scale-change')
  assert.equal(events.WINDOW_SUSPENDED, 'casement://suspended')
  assert.equal(events.DRAG_DROP, 'casement://drag-drop')
  for (const value of Object.values(events)) assert.match(value, /^casement:\/\/[a-z-]+$/)
})

// Calls every member of a module object and of the classes it exports, with
// throwaway arguments, and collects the command keys that go out.
async function reachedCommands() {
  const { page, api, calls } = apiPage()
  const swallow = (value) => (value && typeof value.then === 'function' ? value.catch(() => {}) : value)
  const callAll = (object, skip = []) => {
    for (const name of Object.getOwnPropertyNames(object)) {
      if (name === 'constructor' || skip.includes(name)) continue
      const descriptor = Object.getOwnPropertyDescriptor(object, name)
      if (typeof descriptor.value !== 'function' || /^[A-Z]/.test(name)) continue
      try {
        swallow(descriptor.value.call(object, 'x', 'y', 'z'))
      } catch (_) {}
    }
  }
  const window = new api.window.Window('main', { skip: true })
  const webview = new api.webview.Webview(window, 'main', { skip: true })
  const webviewWindow = new api.webviewWindow.WebviewWindow('main', { skip: true })
  const image = new api.image.Image(1)
  for (const module of ['app', 'path', 'window', 'webview', 'webviewWindow', 'event', 'opener', 'log']) {
    callAll(api[module], ['onBackButtonPress'])
  }
  for (const [object, prototype] of [
    [window, api.window.Window.prototype],
    [webview, api.webview.Webview.prototype],
    [webviewWindow, api.webviewWindow.WebviewWindow.prototype],
    [image, api.image.Image.prototype]
  ]) {
    for (const name of Object.getOwnPropertyNames(prototype)) {
      if (name === 'constructor' || name.startsWith('on') || name === 'listen' || name === 'once') continue
      try {
        swallow(object[name]('x', 'y'))
      } catch (_) {}
    }
  }
  for (const Class of [api.image.Image, api.window.Window, api.webview.Webview, api.webviewWindow.WebviewWindow,
    api.menu.Menu, api.menu.MenuItem, api.tray.TrayIcon]) {
    callAll(Class)
  }
  for (const kind of ['MenuItem', 'CheckMenuItem', 'IconMenuItem', 'PredefinedMenuItem', 'Submenu', 'Menu']) {
    const item = new api.menu[kind](1, 'id')
    const prototype = api.menu[kind].prototype
    for (const name of Object.getOwnPropertyNames(prototype)) {
      if (name !== 'constructor') swallow(item[name]('x', 'y'))
    }
  }
  const tray = new api.tray.TrayIcon(1, 'id')
  for (const name of Object.getOwnPropertyNames(api.tray.TrayIcon.prototype)) {
    if (name !== 'constructor') swallow(tray[name]('x', 'y'))
  }
  swallow(image.close())
  new api.window.Window('other')
  new api.webview.Webview(window, 'other')
  new api.webviewWindow.WebviewWindow('other')
  await settle()
  page.run('0')
  return calls().map((call) => call.cmd)
}

test('the members reach every command of their modules, and no other', async () => {
  const reached = new Set(await reachedCommands())
  const expected = new Set()
  for (const [module, commands] of Object.entries(commandsByModule)) {
    for (const command of commands) expected.add(`plugin:${module}|${command}`)
  }
  for (const key of ['plugin:opener|open_url', 'plugin:opener|open_path', 'plugin:opener|reveal_item_in_dir', 'plugin:log|log']) {
    expected.add(key)
  }
  const missing = [...expected].filter((key) => !reached.has(key))
  const unexpected = [...reached].filter((key) => !expected.has(key))
  assert.deepEqual(missing, [])
  assert.deepEqual(unexpected, [])
})

// [call, command key, arguments as sent]
const argumentCases = [
  [(api) => api.app.setTheme('dark'), 'plugin:app|set_app_theme', { theme: 'dark' }],
  [(api) => api.app.removeDataStore([1, 2]), 'plugin:app|remove_data_store', { uuid: [1, 2] }],
  [(api) => api.event.emit('ping', { a: 1 }), 'plugin:event|emit', { event: 'ping', payload: { a: 1 } }],
  [(api) => api.event.emitTo('main', 'ping'), 'plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'main' }, event: 'ping' }],
  [(api) => api.event.emitTo({ kind: 'App' }, 'ping', 2), 'plugin:event|emit_to', { target: { kind: 'App' }, event: 'ping', payload: 2 }],
  [(api) => api.path.join('a', 'b'), 'plugin:path|join', { paths: ['a', 'b'] }],
  [(api) => api.path.basename('a.txt', '.txt'), 'plugin:path|basename', { path: 'a.txt', ext: '.txt' }],
  [(api) => api.path.appLogDir(), 'plugin:path|resolve_directory', { directory: 17 }],
  [(api) => api.path.resolveResource('x/y'), 'plugin:path|resolve_directory', { directory: 11, path: 'x/y' }],
  [(api) => api.image.Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1), 'plugin:image|new', { rgba: [1, 2, 3, 4], width: 1, height: 1 }],
  [(api) => new api.image.Image(7).rgba(), 'plugin:image|rgba', { rid: 7 }],
  [(api) => new api.image.Image(7).close(), 'plugin:resources|close', { rid: 7 }],
  [(api) => api.window.getCurrentWindow().setSize(new api.dpi.LogicalSize(3, 4)), 'plugin:window|set_size',
    { label: 'main', value: { Logical: { width: 3, height: 4 } } }],
  [(api) => api.window.getCurrentWindow().setPosition(new api.dpi.PhysicalPosition({ x: 1, y: 2 })), 'plugin:window|set_position',
    { label: 'main', value: { Physical: { x: 1, y: 2 } } }],
  [(api) => api.window.getCurrentWindow().setMinSize(null), 'plugin:window|set_min_size', { label: 'main', value: null }],
  [(api) => api.window.getCurrentWindow().setSizeConstraints({ minWidth: 10, maxHeight: 20 }), 'plugin:window|set_size_constraints',
    { label: 'main', value: { minWidth: { Logical: 10 }, minHeight: null, maxWidth: null, maxHeight: { Logical: 20 } } }],
  [(api) => api.window.getCurrentWindow().requestUserAttention(1), 'plugin:window|request_user_attention',
    { label: 'main', value: { type: 'Critical' } }],
  [(api) => api.window.getCurrentWindow().clearEffects(), 'plugin:window|set_effects', { label: 'main', value: null }],
  [(api) => api.window.getCurrentWindow().setTitle('t'), 'plugin:window|set_title', { label: 'main', value: 't' }],
  [(api) => api.window.getCurrentWindow().isFullscreen(), 'plugin:window|is_fullscreen', { label: 'main' }],
  [(api) => api.window.getCurrentWindow().setIcon(new api.image.Image(5)), 'plugin:window|set_icon', { label: 'main', value: 5 }],
  [(api) => api.window.monitorFromPoint(5, 6), 'plugin:window|monitor_from_point', { x: 5, y: 6 }],
  [(api) => api.webview.getCurrentWebview().setZoom(1.5), 'plugin:webview|set_webview_zoom', { label: 'main', value: 1.5 }],
  [(api) => api.webview.getCurrentWebview().reparent(new api.window.Window('w', { skip: true })), 'plugin:webview|reparent',
    { label: 'main', window: 'w' }],
  [(api) => api.webview.getCurrentWebview().size(), 'plugin:webview|webview_size', { label: 'main' }],
  [(api) => api.webviewWindow.getCurrentWebviewWindow().setZoom(2), 'plugin:webview|set_webview_zoom', { label: 'main', value: 2 }],
  [(api) => api.webviewWindow.getCurrentWebviewWindow().close(), 'plugin:window|close', { label: 'main' }],
  [(api) => api.webviewWindow.getCurrentWebviewWindow().setBackgroundColor([1, 2, 3]), 'plugin:window|set_background_color',
    { color: [1, 2, 3] }],
  [(api) => new api.window.Window('second', { title: 'T' }), 'plugin:window|create', { options: { title: 'T', label: 'second' } }],
  [(api) => new api.webview.Webview(api.window.getCurrentWindow(), 'inner', { url: 'x' }), 'plugin:webview|create_webview',
    { windowLabel: 'main', options: { url: 'x', label: 'inner' } }],
  [(api) => new api.menu.MenuItem(3, 'a').setAccelerator('Ctrl+A'), 'plugin:menu|set_accelerator',
    { rid: 3, kind: 'MenuItem', accelerator: 'Ctrl+A' }],
  [(api) => new api.menu.CheckMenuItem(3, 'a').setChecked(true), 'plugin:menu|set_checked', { rid: 3, checked: true }],
  [(api) => new api.menu.Menu(3, 'm').append([new api.menu.MenuItem(4, 'a'), { text: 'b' }]), 'plugin:menu|append',
    { rid: 3, kind: 'Menu', items: [[4, 'MenuItem'], { text: 'b' }] }],
  [(api) => new api.menu.Submenu(3, 's').insert(new api.menu.CheckMenuItem(4, 'c'), 2), 'plugin:menu|insert',
    { rid: 3, kind: 'Submenu', items: [[4, 'Check']], position: 2 }],
  [(api) => new api.menu.Menu(3, 'm').remove(new api.menu.PredefinedMenuItem(4, 'p')), 'plugin:menu|remove',
    { rid: 3, kind: 'Menu', item: [4, 'Predefined'] }],
  [(api) => new api.menu.Menu(3, 'm').popup(new api.dpi.LogicalPosition(1, 2), 'main'), 'plugin:menu|popup',
    { rid: 3, kind: 'Menu', window: 'main', at: { Logical: { x: 1, y: 2 } } }],
  [(api) => new api.menu.Menu(3, 'm').setAsWindowMenu(), 'plugin:menu|set_as_window_menu', { rid: 3, window: null }],
  [(api) => api.menu.Menu.default(), 'plugin:menu|create_default', {}],
  [(api) => api.tray.TrayIcon.removeById('t'), 'plugin:tray|remove_by_id', { id: 't' }],
  [(api) => new api.tray.TrayIcon(2, 't').setMenuOnLeftClick(true), 'plugin:tray|set_show_menu_on_left_click', { rid: 2, onLeft: true }],
  [(api) => new api.tray.TrayIcon(2, 't').setMenu(new api.menu.Menu(9, 'm')), 'plugin:tray|set_menu', { rid: 2, menu: [9, 'Menu'] }],
  [(api) => new api.tray.TrayIcon(2, 't').setIconWithAsTemplate('i.png', true), 'plugin:tray|set_icon_with_as_template',
    { rid: 2, icon: 'i.png', asTemplate: true }],
  [(api) => api.core.checkPermissions('camera'), 'plugin:camera|check_permissions', {}],
  [(api) => api.core.requestPermissions('camera'), 'plugin:camera|request_permissions', {}],
  [(api) => new api.core.PluginListener('app', 'back', 9).unregister(), 'plugin:app|remove_listener', { event: 'back', channelId: 9 }],
  [(api) => api.opener.openUrl('https://example.com'), 'plugin:opener|open_url', { url: 'https://example.com' }],
  [(api) => api.opener.openPath('/tmp', 'gimp'), 'plugin:opener|open_path', { path: '/tmp', with: 'gimp' }],
  [(api) => api.opener.revealItemInDir('/tmp/a'), 'plugin:opener|reveal_item_in_dir', { paths: ['/tmp/a'] }],
  [(api) => api.log.info('hello', { file: 'f.js', line: 3, keyValues: { a: 'b' } }), 'plugin:log|log',
    { level: 3, message: 'hello', file: 'f.js', line: 3, keyValues: { a: 'b' } }]
]

test('members send their arguments under the members each command reads', async () => {
  for (const [call, cmd, args] of argumentCases) {
    const { api, calls } = apiPage()
    const result = call(api)
    if (result && result.catch) result.catch(() => {})
    await settle()
    const sent = calls()
    assert.equal(sent.length, 1, `${call}: one call`)
    assert.equal(sent[0].cmd, cmd, `${call}`)
    const received = { ...sent[0].args }
    delete received.location
    assert.deepEqual(received, args, `${call}`)
  }
})

test('a refused call rejects with the bridge error unchanged; tray calls reach the bridge', async () => {
  const { api, page, respond } = apiPage()
  const title = assert.rejects(api.window.getCurrentWindow().setTitle('x'),
    (error) => error === 'Command plugin:window|set_title not allowed by ACL')
  await respond('Command plugin:window|set_title not allowed by ACL', 'error')
  await title
  const tray = assert.rejects(api.tray.TrayIcon.new({ tooltip: 't' }), (error) => error === 'plugin tray not found')
  await respond('plugin tray not found', 'error')
  await tray
  // Nothing on the native side holds the channels of failed calls.
  assert.equal(page.bridge.callbacks.size, 0)
  const menu = assert.rejects(api.menu.Menu.new({ items: [{ text: 'a', action() {} }] }), (error) => error === 'refused')
  await respond('refused', 'error')
  await menu
  assert.equal(page.bridge.callbacks.size, 0)
})

test('bad arguments reject instead of throwing', async () => {
  const { api } = apiPage()
  const attempts = [
    () => api.event.listen('x', () => {}, { get target() { throw new Error('hostile') } }),
    () => api.window.getCurrentWindow().setSizeConstraints({ get minWidth() { throw new Error('hostile') } }),
    () => api.menu.Menu.new({ get items() { throw new Error('hostile') } }),
    () => api.opener.revealItemInDir(),
    () => api.log.info('x', { get file() { throw new Error('hostile') } }),
    () => api.webview.getCurrentWebview().reparent()
  ]
  for (const attempt of attempts) {
    let promise
    assert.doesNotThrow(() => { promise = attempt() })
    assert.ok(promise && typeof promise.then === 'function')
    promise.catch(() => {})
  }
})

test('path separator and delimiter come from the page data, without a call', () => {
  const { api, page } = apiPage()
  assert.equal(api.path.sep(), '\\')
  assert.equal(api.path.delimiter(), ';')
  assert.equal(page.requests.length, 0)
})

test('answers become the API classes', async () => {
  const { api, respond } = apiPage()
  const window = api.window.getCurrentWindow()
  const size = window.innerSize()
  await respond({ width: 800, height: 600 })
  const got = await size
  assert.ok(got instanceof api.dpi.PhysicalSize)
  assert.deepEqual([got.width, got.height], [800, 600])
  assert.deepEqual(plain(got.toLogical(2)), { width: 400, height: 300 })
  const items = new api.menu.Menu(1, 'm').items()
  await respond([[2, 'a', 'Check'], [3, 'b', 'Submenu'], [4, 'c', 'MenuItem']])
  const kinds = (await items).map((item) => item.constructor.name)
  assert.deepEqual(kinds, ['CheckMenuItem', 'Submenu', 'MenuItem'])
  const all = api.window.getAllWindows()
  await respond(['main', 'second'])
  assert.deepEqual((await all).map((each) => each.label), ['main', 'second'])
})

test('objects built by getCurrent, getAll and getByLabel send no create command', async () => {
  const { api, calls, respond } = apiPage()
  api.window.getCurrentWindow()
  api.webview.getCurrentWebview()
  api.webviewWindow.getCurrentWebviewWindow()
  api.window.Window.getCurrent()
  const byLabel = api.window.Window.getByLabel('main')
  await respond(['main'])
  assert.equal((await byLabel).label, 'main')
  const webviews = api.webview.Webview.getAll()
  await respond([{ windowLabel: 'main', label: 'main' }])
  assert.equal((await webviews)[0].window.label, 'main')
  assert.deepEqual(calls().map((call) => call.cmd), ['plugin:window|get_all_windows', 'plugin:webview|get_all_webviews'])
})

test('a create command reports its outcome as the object-local created and error events', async () => {
  const { api, calls, respond } = apiPage()
  const created = new api.window.Window('ok')
  const failed = new api.webviewWindow.WebviewWindow('refused')
  const seen = []
  await created.once('casement://created', (event) => seen.push(['created', event.id, event.payload]))
  await failed.listen('casement://error', (event) => seen.push(['error', event.id, event.payload]))
  await respond(null)
  await respond('Command plugin:webview|create_webview_window not allowed by ACL', 'error')
  assert.deepEqual(seen, [['created', -1, null], ['error', -1, 'Command plugin:webview|create_webview_window not allowed by ACL']])
  assert.deepEqual(calls().map((call) => call.cmd), ['plugin:window|create', 'plugin:webview|create_webview_window'])
})

// What the native side's delivery script does for a listener of `event`.
function deliver(page, event, payload) {
  const registry = page.window.__internal_unstable_listeners_object_id__
  page.run(`window.__internal_unstable_listeners_function_id__(${JSON.stringify({ event, payload })}, ${JSON.stringify(
    Object.getOwnPropertyNames((registry && registry[event]) || {}).map(Number))})`)
}

// Registers the listeners of `listening` and plays the registration scripts
// the native side would evaluate.
async function registered(page, calls, respond, listening) {
  const promise = listening()
  let eventId = 100
  for (let round = 0; round < 6; round++) {
    await settle()
    const pending = calls().slice(page.answeredCount || 0)
    if (pending.length === 0) break
    for (const call of pending) {
      page.answeredCount = (page.answeredCount || 0) + 1
      if (call.cmd !== 'plugin:event|listen') {
        await respond(null)
        continue
      }
      const id = eventId++
      page.run(`(function () {
        const name = '__internal_unstable_listeners_object_id__'
        if (window[name] === void 0) Object.defineProperty(window, name, { value: Object.create(null) })
        if (window[name][${JSON.stringify(call.args.event)}] === void 0) Object.defineProperty(window[name], ${JSON.stringify(call.args.event)}, { value: Object.create(null) })
        Object.defineProperty(window[name][${JSON.stringify(call.args.event)}], '${id}', { value: { target: ${JSON.stringify(call.args.target)}, handlerId: ${call.args.handler} }, configurable: true })
      })()`)
      await respond(id)
    }
  }
  return promise
}

// Whether the refused destroy keeps the window open is for the real shell
// (page_api_test.cpp); here the destroy call is left unanswered.
test('onCloseRequested destroys the window unless the handler prevents it', async () => {
  for (const prevent of [false, true]) {
    const { api, page, calls, respond } = apiPage()
    const window = api.window.getCurrentWindow()
    const seen = []
    await registered(page, calls, respond, () =>
      window.onCloseRequested((event) => {
        seen.push(event instanceof api.window.CloseRequestedEvent)
        if (prevent) event.preventDefault()
      })
    )
    assert.deepEqual(calls()[0].args.target, { kind: 'Window', label: 'main' })
    deliver(page, 'casement://close-requested', null)
    await settle()
    assert.deepEqual(seen, [true])
    const destroy = calls().filter((call) => call.cmd === 'plugin:window|destroy')
    assert.deepEqual(destroy.map((call) => call.args), prevent ? [] : [{ label: 'main' }], `prevent ${prevent}`)
  }
})

test('onDragDropEvent merges the four drag events; onFocusChanged gives true and false; onMoved a position', async () => {
  const { api, page, calls, respond } = apiPage()
  const window = api.window.getCurrentWindow()
  const seen = []
  await registered(page, calls, respond, async () => {
    await window.onDragDropEvent((event) => seen.push(event.payload))
    await window.onFocusChanged((event) => seen.push(event.payload))
    await window.onMoved((event) => seen.push([event.payload.constructor.name, event.payload.x, event.payload.y]))
  })
  deliver(page, 'casement://drag-enter', { paths: ['/a'], position: { x: 1, y: 2 } })
  deliver(page, 'casement://drag-over', { position: { x: 3, y: 4 } })
  deliver(page, 'casement://drag-drop', { paths: ['/a'], position: { x: 5, y: 6 } })
  deliver(page, 'casement://drag-leave', null)
  deliver(page, 'casement://focus', null)
  deliver(page, 'casement://blur', null)
  deliver(page, 'casement://move', { x: -5, y: 7 })
  assert.deepEqual(plain(seen), [
    { type: 'enter', paths: ['/a'], position: { x: 1, y: 2 } },
    { type: 'over', position: { x: 3, y: 4 } },
    { type: 'drop', paths: ['/a'], position: { x: 5, y: 6 } },
    { type: 'leave' },
    true,
    false,
    ['PhysicalPosition', -5, 7]
  ])
})

test('addPluginListener retries once with the older command name', async () => {
  const { api, calls, respond } = apiPage()
  const listener = api.core.addPluginListener('app', 'back-button', () => {})
  await respond('Command register_listener not found', 'error')
  await respond(null)
  const made = await listener
  assert.deepEqual(calls().map((call) => call.cmd), ['plugin:app|register_listener', 'plugin:app|registerListener'])
  assert.match(calls()[0].args.handler, /^__CHANNEL__:\d+$/)
  assert.equal(`__CHANNEL__:${made.channelId}`, calls()[0].args.handler)
})

test('the core Channel is the page channel: it travels as its reference and delivers in index order', () => {
  const { api, page } = apiPage()
  const received = []
  const channel = new api.core.Channel((message) => received.push(message))
  assert.equal(JSON.stringify({ channel }), `{"channel":"__CHANNEL__:${channel.id}"}`)
  assert.equal(channel[api.core.SERIALIZE_TO_IPC_FN](), `__CHANNEL__:${channel.id}`)
  for (const index of [2, 0, 1]) page.bridge.runCallback(channel.id, { message: index, index })
  page.bridge.runCallback(channel.id, { end: true, index: 3 })
  assert.deepEqual(received, [0, 1, 2])
  assert.equal(page.bridge.callbacks.has(channel.id), false)
})

test('every mocks function throws a TypeError inside the shell', () => {
  const { api, page } = apiPage()
  for (const call of [
    () => api.mocks.clearMocks(),
    () => api.mocks.mockIPC(() => {}),
    () => api.mocks.mockWindows('main'),
    () => api.mocks.mockConvertFileSrc('windows')
  ]) {
    assert.throws(call, (error) => error instanceof page.window.TypeError)
  }
})

test('the mocks module stands in for the shell in a plain page', async () => {
  const page = createPage({ messageEndpoint: false })
  page.run(scripts().parts.page_api)
  const api = page.window.__CASEMENT__
  assert.equal(page.window.__CASEMENT_INTERNALS__, undefined)
  assert.equal(api.core.isCasement(), false)

  const seen = []
  api.mocks.mockIPC((cmd, args) => {
    seen.push([cmd, plain(args)])
    return cmd === 'plugin:app|version' ? '9.9.9' : null
  }, { shouldMockEvents: true })
  assert.equal(await api.app.getVersion(), '9.9.9')
  assert.deepEqual(seen, [['plugin:app|version', {}]])

  const events = []
  const stop = await api.event.listen('ping', (event) => events.push(event.payload))
  await api.event.emit('ping', 1)
  await stop()
  await api.event.emit('ping', 2)
  assert.deepEqual(events, [1])
  assert.equal(seen.length, 1, 'mocked events never reach the handler')

  api.mocks.mockWindows('editor')
  assert.equal(api.window.getCurrentWindow().label, 'editor')
  assert.equal(api.webview.getCurrentWebview().label, 'editor')
  api.mocks.mockConvertFileSrc('windows')
  assert.equal(api.core.convertFileSrc('C:/a b.png'), 'http://asset.localhost/C%3A%2Fa%20b.png')
  api.mocks.mockConvertFileSrc('linux')
  assert.equal(api.core.convertFileSrc('/a', 'stream'), 'stream://localhost/%2Fa')

  api.mocks.clearMocks()
  for (const member of ['invoke', 'transformCallback', 'unregisterCallback', 'runCallback', 'callbacks', 'convertFileSrc', 'metadata']) {
    assert.equal(member in page.window.__CASEMENT_INTERNALS__, false, member)
  }
  assert.equal('unregisterListener' in page.window.__CASEMENT_EVENT_PLUGIN_INTERNALS__, false)
})

// Stacks as the two engine families write them, for a log call made in
// `caller` (the frames above it are log ← info).
const stackCases = [
  [
    'Error\n    at log (api.js:1:1)\n    at info (api.js:2:2)\n    at caller (https://app.example/main.js:10:5)\n    at next (x.js:1:1)',
    'caller@https://app.example/main.js:10:5'
  ],
  ['Error\n    at log (api.js:1:1)\n    at info (api.js:2:2)\n    at https://app.example/main.js:11:6', '<anonymous>@https://app.example/main.js:11:6'],
  ['Error\n    at log\n    at info\n    at something odd', undefined],
  [
    'log@api.js:1:1\n@api.js:9:9\ninfo@api.js:2:2\nforEach@[native code]\ncaller@https://app.example/main.js:12:7\nouter@x.js:1:1',
    'caller@https://app.example/main.js:12:7'
  ],
  ['log@api.js:1:1\ninfo@api.js:2:2\nmodule code@https://app.example/m.js:3:4', 'module code@https://app.example/m.js:3:4'],
  ['log@api.js:1:1\ninfo@api.js:2:2', undefined],
  // As the real web view wrote it for a call from a page function.
  [
    'log@user-script:12:48:48\nwarn@user-script:12:70:18\nreportFromPage@http://127.0.0.1:47813/:22:48\n' +
      '@http://127.0.0.1:47813/:23:44\nglobal code@http://127.0.0.1:47813/:26:3',
    'reportFromPage@http://127.0.0.1:47813/:22:48'
  ]
]

test('the log location follows both stack shapes', async () => {
  for (const [stack, location] of stackCases) {
    const { api, page, calls } = apiPage()
    page.window.Error = function () {
      return { stack }
    }
    api.log.info('m').catch(() => {})
    await settle()
    assert.equal(calls()[0].args.location, location, stack)
  }
})

test('the log location of a real call names the caller', async () => {
  const { api, page, calls } = apiPage()
  page.run('function reportFromPage(log) { return log.warn("w") }')
  page.window.reportFromPage(api.log).catch(() => {})
  await settle()
  assert.match(calls()[0].args.location, /^reportFromPage@.*:1:\d+$/)
  assert.equal(calls()[0].args.level, 4)
})

test('attachLogger strips terminal escapes and stops through unregisterListener and unlisten', async () => {
  const { api, page, calls, respond } = apiPage()
  const seen = []
  const detach = await registered(page, calls, respond, () => api.log.attachLogger((record) => seen.push(plain(record))))
  assert.deepEqual(calls()[0].args.target, { kind: 'Any' })
  assert.equal(calls()[0].args.event, 'log://log')
  deliver(page, 'log://log', { message: '\u001b[31mred\u001b[0m and \u001b[2Kcleared', level: 5 })
  assert.deepEqual(seen, [{ message: 'red and cleared', level: 5 }])
  const handlerId = calls()[0].args.handler
  const stopping = detach()
  assert.equal(page.bridge.callbacks.has(handlerId), false)
  await settle()
  assert.deepEqual(calls().at(-1), { cmd: 'plugin:event|unlisten', args: { event: 'log://log', eventId: 100 } })
  await respond(null)
  await stopping
})

// The members an interface of page/casement.d.ts declares, read from its text.
function declaredMembers(interfaceName) {
  const text = require('node:fs').readFileSync(require('node:path').join(__dirname, '../../page/casement.d.ts'), 'utf8')
  const start = text.indexOf(`  interface ${interfaceName} {`)
  assert.notEqual(start, -1, interfaceName)
  const body = text.slice(start, text.indexOf('\n  }', start))
  return [...body.matchAll(/^ {4}(?:readonly )?(\w+)[(<:?]/gm)].map((match) => match[1]).sort()
}

test('the declarations name exactly what each module and window class has', () => {
  const { api } = apiPage()
  const interfaces = {
    app: 'AppModule', core: 'CoreModule', dpi: 'DpiModule', event: 'EventModule', image: 'ImageModule',
    menu: 'MenuModule', mocks: 'MocksModule', path: 'PathModule', tray: 'TrayModule', webview: 'WebviewModule',
    webviewWindow: 'WebviewWindowModule', window: 'WindowModule', log: 'LogModule', opener: 'OpenerModule'
  }
  for (const [module, name] of Object.entries(interfaces)) {
    assert.deepEqual(declaredMembers(name), Object.keys(api[module]).sort(), name)
  }
  const methods = (Class) => Object.getOwnPropertyNames(Class.prototype).filter((name) => name !== 'constructor').sort()
  const events = declaredMembers('EventEmitting')
  assert.deepEqual([...declaredMembers('WindowMethods'), ...events].sort(), methods(api.window.Window))
  assert.deepEqual([...declaredMembers('WebviewMethods'), ...events].sort(), methods(api.webview.Webview))
})

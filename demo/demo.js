// The demo front end: a to-do list kept in localStorage, and a tour of the
// global page API that the desktop shell installs as window.__CASEMENT__.
// Opened in a plain browser, the to-do list still works and the shell cards
// say that the API is missing.
'use strict'

const shell = window.__CASEMENT__

const byId = (id) => document.getElementById(id)

function showResult(element, text, failed = false) {
  element.textContent = text
  element.classList.toggle('error', failed)
}

// A refused or failed bridge call rejects with a JSON value, usually a
// string; a fault in this page throws an Error.
function describeError(error) {
  if (typeof error === 'string') return error
  if (error instanceof Error) return error.message
  return JSON.stringify(error)
}

// ---- to-dos -----------------------------------------------------------------

const storageKey = 'quillet-demo.todos'
const sampleTodos = [
  { text: 'Right-click this to-do to open the native context menu', done: false },
  { text: 'Send a ping and watch the event come back', done: false },
  { text: 'Resize the window: the Window card follows', done: false },
  { text: 'Open the example link in your browser', done: true },
]

function loadTodos() {
  try {
    const stored = JSON.parse(localStorage.getItem(storageKey))
    if (Array.isArray(stored)) {
      return stored
        .filter((todo) => todo && typeof todo.text === 'string')
        .map((todo) => ({ text: todo.text.slice(0, 200), done: todo.done === true }))
    }
  } catch (_) {
    // An unreadable entry starts the list afresh.
  }
  return sampleTodos.map((todo) => ({ ...todo }))
}

let todos = loadTodos()
// The to-do that the context menu acts on: the one last right-clicked.
let menuTarget = -1

function saveTodos() {
  localStorage.setItem(storageKey, JSON.stringify(todos))
}

function renderTodos() {
  const list = byId('todo-list')
  list.replaceChildren()
  if (todos.length === 0) {
    const empty = document.createElement('li')
    empty.className = 'empty'
    empty.textContent = 'Nothing to do. Add something above.'
    list.append(empty)
  }
  todos.forEach((todo, index) => {
    const item = document.createElement('li')
    item.classList.toggle('done', todo.done)
    item.dataset.index = String(index)

    const check = document.createElement('input')
    check.type = 'checkbox'
    check.checked = todo.done
    check.setAttribute('aria-label', 'Done')
    check.addEventListener('change', () => updateTodos(() => { todo.done = check.checked }))

    const text = document.createElement('span')
    text.className = 'text'
    text.textContent = todo.text

    const remove = document.createElement('button')
    remove.type = 'button'
    remove.className = 'remove'
    remove.textContent = '×'
    remove.setAttribute('aria-label', 'Delete')
    remove.addEventListener('click', () => updateTodos(() => todos.splice(index, 1)))

    item.append(check, text, remove)
    list.append(item)
  })
  const left = todos.filter((todo) => !todo.done).length
  byId('todo-count').textContent = `${left} ${left === 1 ? 'item' : 'items'} left`
}

function updateTodos(change) {
  change()
  saveTodos()
  renderTodos()
}

function addTodo(text) {
  const trimmed = text.trim().slice(0, 200)
  if (trimmed) updateTodos(() => todos.push({ text: trimmed, done: false }))
}

const clearCompleted = () => updateTodos(() => { todos = todos.filter((todo) => !todo.done) })

byId('new-todo').addEventListener('submit', (event) => {
  event.preventDefault()
  const input = byId('new-todo-text')
  addTodo(input.value)
  input.value = ''
})
byId('clear-done').addEventListener('click', clearCompleted)
renderTodos()

// ---- the shell --------------------------------------------------------------

function markOutsideShell() {
  byId('identity').textContent = 'outside the desktop shell'
  for (const id of ['refresh-window', 'send-ping', 'open-url', 'reveal-folder']) byId(id).disabled = true
  byId('window-facts').textContent = 'Open this page in Quillet Dev (bash scripts/run.sh --demo) to see the window.'
  showResult(byId('ping-result'), 'Events need the desktop shell.')
}

async function showIdentity() {
  try {
    const [name, version, shellVersion] = await Promise.all([
      shell.app.getName(), shell.app.getVersion(), shell.app.getCasementVersion(),
    ])
    byId('identity').textContent = `${name} ${version} · shell ${shellVersion}`
  } catch (error) {
    byId('identity').textContent = describeError(error)
  }
}

// Each query is asked on its own, so that one refusal shows in its row and
// leaves the others standing.
async function showWindowFacts() {
  const current = shell.window.getCurrentWindow()
  const queries = [
    ['Title', () => current.title()],
    ['Inner size', async () => { const size = await current.innerSize(); return `${size.width} × ${size.height} px` }],
    ['Outer position', async () => { const at = await current.outerPosition(); return `${at.x}, ${at.y}` }],
    ['Scale factor', () => current.scaleFactor()],
    ['Theme', async () => (await current.theme()) ?? 'not reported'],
    ['Focused', () => current.isFocused()],
    ['Maximised', () => current.isMaximized()],
    ['Monitor', async () => {
      const monitor = await shell.window.currentMonitor()
      return monitor ? `${monitor.name ?? 'unnamed'}, ${monitor.size.width} × ${monitor.size.height}` : 'none'
    }],
  ]
  const answers = await Promise.all(queries.map(([, ask]) => ask().then(String, (error) => `refused: ${describeError(error)}`)))
  const facts = byId('window-facts')
  facts.replaceChildren()
  queries.forEach(([label], index) => {
    const term = document.createElement('dt')
    term.textContent = label
    const value = document.createElement('dd')
    value.textContent = answers[index]
    facts.append(term, value)
  })
}

async function setUpWindowFacts() {
  byId('refresh-window').addEventListener('click', showWindowFacts)
  await showWindowFacts()
  const current = shell.window.getCurrentWindow()
  // Move and resize events come in bursts; one refresh per frame is enough.
  let queued = false
  const refreshSoon = () => {
    if (queued) return
    queued = true
    requestAnimationFrame(() => { queued = false; showWindowFacts() })
  }
  await Promise.all([current.onResized(refreshSoon), current.onMoved(refreshSoon),
    current.onFocusChanged(refreshSoon), current.onThemeChanged(refreshSoon)])
}

async function setUpPing() {
  const result = byId('ping-result')
  let sent = 0
  await shell.event.listen('demo://ping', (event) => {
    const payload = event.payload || {}
    const elapsed = (performance.now() - Number(payload.sentAt)).toFixed(1)
    showResult(result, `Ping ${payload.number} came back in ${elapsed} ms (listener ${event.id}).`)
  })
  byId('send-ping').addEventListener('click', () => {
    sent += 1
    shell.event.emit('demo://ping', { number: sent, sentAt: performance.now() })
      .catch((error) => showResult(result, describeError(error), true))
  })
}

// The channel item is made with a raw bridge call so that the Channel object
// is visible here; the other items use the menu module's `action` option,
// which makes one channel per item behind the scenes.
async function makeChannelItem() {
  const log = byId('channel-log')
  const channel = new shell.core.Channel((itemId) => {
    const entry = document.createElement('li')
    entry.textContent = `message from item "${itemId}" on channel ${channel.id}`
    log.append(entry)
    log.scrollTop = log.scrollHeight
  })
  const [rid, id] = await shell.core.invoke('plugin:menu|new', {
    kind: 'MenuItem',
    options: { id: 'stream-to-channel', text: 'Stream a message to the channel' },
    handler: channel,
  })
  return shell.menu.itemFromKind([rid, id, 'MenuItem'])
}

async function setUpContextMenu() {
  const { Menu, PredefinedMenuItem } = shell.menu
  const onTarget = (change) => () => {
    if (menuTarget >= 0 && menuTarget < todos.length) updateTodos(() => change(menuTarget))
  }
  const menu = await Menu.new({
    items: [
      { id: 'toggle', text: 'Mark as done or not done', action: onTarget((index) => { todos[index].done = !todos[index].done }) },
      { id: 'to-top', text: 'Move to the top', action: onTarget((index) => todos.unshift(...todos.splice(index, 1))) },
      { id: 'delete', text: 'Delete', action: onTarget((index) => todos.splice(index, 1)) },
      await PredefinedMenuItem.new({ item: 'Separator' }),
      await makeChannelItem(),
    ],
  })
  const open = () => menu.popup().catch((error) => showResult(byId('menu-hint'), `The context menu failed: ${describeError(error)}`, true))
  const list = byId('todo-list')
  // The contextmenu event comes with the right button's press. On Linux a
  // popup opened then closes again when that button is released away from
  // its items, so a mouse opens it on the release instead; the keyboard's
  // menu key opens it at once.
  let openOnRelease = false
  list.addEventListener('contextmenu', (event) => {
    const item = event.target.closest('li[data-index]')
    if (!item) return
    event.preventDefault()
    menuTarget = Number(item.dataset.index)
    if (event.button === 2) openOnRelease = true
    else open()
  })
  window.addEventListener('mouseup', (event) => {
    if (event.button !== 2 || !openOnRelease) return
    openOnRelease = false
    open()
  })
}

async function setUpWindowMenu() {
  const { Menu, Submenu } = shell.menu
  const demo = await Submenu.new({
    text: 'Demo',
    items: [
      { id: 'new-todo', text: 'New to-do', action: () => byId('new-todo-text').focus() },
      { id: 'clear-done', text: 'Clear completed', action: clearCompleted },
      { id: 'reset', text: 'Bring back the sample to-dos', action: () => updateTodos(() => { todos = sampleTodos.map((todo) => ({ ...todo })) }) },
    ],
  })
  const bar = await Menu.new({ items: [demo] })
  await bar.setAsWindowMenu()
}

function setUpOpener() {
  const result = byId('opener-result')
  const report = (promise, done) => promise.then(
    () => showResult(result, done),
    (error) => showResult(result, describeError(error), true))
  byId('open-url').addEventListener('click', () =>
    report(shell.opener.openUrl('https://example.com/'), 'Asked the system to open https://example.com/.'))
  byId('reveal-folder').addEventListener('click', () =>
    report(shell.path.appLocalDataDir().then(async (folder) => {
      await shell.opener.revealItemInDir(folder)
      return folder
    }), 'Asked the file manager to show the data folder.'))
}

// Each part stands alone: one that the shell refuses does not stop the rest.
async function start() {
  if (!shell) {
    markOutsideShell()
    return
  }
  setUpOpener()
  const parts = { identity: showIdentity, window: setUpWindowFacts, ping: setUpPing, contextMenu: setUpContextMenu, windowMenu: setUpWindowMenu }
  await Promise.all(Object.entries(parts).map(([name, part]) =>
    part().catch((error) => {
      console.error(`${name}:`, describeError(error))
      if (name === 'contextMenu') showResult(byId('menu-hint'), `No context menu: ${describeError(error)}`, true)
    })))
}

start()

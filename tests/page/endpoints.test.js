'use strict'

// The scripts the backends install ahead of the start-up scripts: the Linux
// relay (isolated world) and its message endpoint, the Windows message
// endpoint over the engine's channel, and the Windows file drop forwarder.
// Each runs against a fake window with a small DOM event system of its own
// (capture listeners first, then the others; a cancelable event can be
// cancelled), since the scripts take EventTarget.prototype's methods and
// apply them to the window itself.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, settle, answer } = require('./harness.js')
const wire = require('../../page/wire_format.json')

// Values of the page's realm as values of this one, for deep comparisons.
const plain = (value) => JSON.parse(JSON.stringify(value))

class FakeEvent {
  constructor(type, init = {}) {
    this.type = type
    this.cancelable = Boolean(init.cancelable)
    this.prevented = false
    this.stopped = false
    this.path = init.path || []
    Object.defineProperty(this, 'isTrusted', { value: Boolean(init.trusted) })
  }
  preventDefault() {
    if (this.cancelable) this.prevented = true
  }
  get defaultPrevented() {
    return this.prevented
  }
  stopImmediatePropagation() {
    this.stopped = true
  }
  composedPath() {
    return this.path
  }
}

class FakeCustomEvent extends FakeEvent {
  constructor(type, init = {}) {
    super(type, init)
    this.given = init.detail === undefined ? null : init.detail
  }
  get detail() {
    return this.given
  }
}

class FakeMouseEvent extends FakeEvent {
  constructor(type, init = {}) {
    super(type, init)
    this.x = init.clientX || 0
    this.y = init.clientY || 0
  }
  get clientX() {
    return this.x
  }
  get clientY() {
    return this.y
  }
}

class FakeDragEvent extends FakeMouseEvent {
  constructor(type, init = {}) {
    super(type, init)
    this.transfer = init.dataTransfer || null
  }
  get dataTransfer() {
    return this.transfer
  }
}

class FakeDataTransfer {
  constructor(types, files = []) {
    this.typeList = types
    this.fileList = files
  }
  get types() {
    return this.typeList
  }
  get files() {
    return this.fileList
  }
}

// A page whose window is an event target of the fake kind.
function createEventPage(options = {}) {
  const page = createPage({ messageEndpoint: false, ...options })
  const window = page.window
  const listeners = []
  const capturing = (options) => options === true || Boolean(options && options.capture)
  class FakeEventTarget {}
  FakeEventTarget.prototype.addEventListener = function (type, listener, options) {
    listeners.push({ target: this, type, listener, capture: capturing(options) })
  }
  FakeEventTarget.prototype.removeEventListener = function (type, listener, options) {
    const index = listeners.findIndex((entry) =>
      entry.target === this && entry.type === type && entry.listener === listener && entry.capture === capturing(options))
    if (index !== -1) listeners.splice(index, 1)
  }
  FakeEventTarget.prototype.dispatchEvent = function (event) {
    const chosen = (capture) => listeners.filter((entry) => entry.target === this && entry.type === event.type && entry.capture === capture)
    for (const entry of [...chosen(true), ...chosen(false)]) {
      if (event.stopped) break
      entry.listener.call(this, event)
    }
    return !event.prevented
  }
  Object.assign(window, {
    EventTarget: FakeEventTarget,
    Event: FakeEvent,
    CustomEvent: FakeCustomEvent,
    MouseEvent: FakeMouseEvent,
    DragEvent: FakeDragEvent,
    DataTransfer: FakeDataTransfer,
    addEventListener: FakeEventTarget.prototype.addEventListener,
    removeEventListener: FakeEventTarget.prototype.removeEventListener,
    dispatchEvent: FakeEventTarget.prototype.dispatchEvent,
    document: {}
  })
  page.listeners = listeners
  // What document.open() does to the window's listeners.
  page.eraseListeners = () => listeners.splice(0)
  page.event = (type, detail) => new FakeCustomEvent(type, { cancelable: true, detail })
  // Every event of `type` that reaches a listener of the page (bubble phase).
  page.seen = (type) => {
    const events = []
    window.addEventListener(type, (event) => events.push(event))
    return events
  }
  return page
}

const address = 'https://dev.example/app?x=1'
const key = () => scripts().invoke_key
const keyed = (text) => text.slice(0, -1) + `,"${wire.invoke_key_member}":"${key()}"}`

// A document with the relay in it, and the native handlers it posts to: the
// message handler records, the call handler records and waits (settle(i,
// reply) or refuse(i, error) answers post i).
function createRelayPage({ top = true } = {}) {
  const page = createEventPage({ top: top ? undefined : {}, location: { href: address } })
  page.messages = []
  page.calls = []
  const handlers = {
    [wire.relay_message_handler]: { postMessage: (value) => page.messages.push(value) },
    [wire.relay_call_handler]: {
      postMessage: (value) =>
        new page.window.Promise((resolve, reject) => page.calls.push({ value, resolve, reject }))
    }
  }
  page.window.webkit = { messageHandlers: handlers }
  page.run(scripts().parts.relay)
  return page
}

test('the relay takes call events before the page and posts the calls of one task together, with the key; the replies come back as answers', async () => {
  const page = createRelayPage()
  const pageSawCall = page.seen(wire.call_event)
  const answers = page.seen(wire.answer_event)
  // Only texts of an object with members get the key.
  const cases = [
    ['{"cmd":"plugin:app|version","payload":{}}', true],
    ['{ "a" : 1 }', true],
    ['{}', false],
    ['[1,2]', false],
    ['{"a":1} ', false],
    ['"text"', false]
  ]
  cases.forEach(([text], index) => {
    const taken = !page.window.dispatchEvent(page.event(wire.call_event, `${index + 1} ${text}`))
    assert.ok(taken, 'the call event is cancelled')
  })
  assert.equal(pageSawCall.length, 0, 'no listener of the page sees a call')
  assert.equal(page.calls.length, 0, 'posted once the task has run')
  await settle()
  const texts = cases.map(([text, getsKey]) => (getsKey ? keyed(text) : text))
  assert.deepEqual(plain(page.calls.map((call) => call.value)), [[address, JSON.stringify(texts), 6]])
  const replies = '[[true,"1.0.0"],[false,"refused"],null,null,null,null]'
  page.calls[0].resolve(replies)
  await settle()
  assert.deepEqual(plain(answers.map((event) => event.detail)), [['["1","2","3","4","5","6"]', replies]])

  // A lone call goes by itself, its reply "1" or "0" and the JSON text; a
  // post that fails answers every call of it.
  page.window.dispatchEvent(page.event(wire.call_event, '7 {"a":1}'))
  await settle()
  page.window.dispatchEvent(page.event(wire.call_event, '8 {"a":1}'))
  page.window.dispatchEvent(page.event(wire.call_event, '9 {"a":1}'))
  await settle()
  assert.deepEqual(plain(page.calls.slice(1).map((call) => call.value)), [
    [address, keyed('{"a":1}')],
    [address, JSON.stringify([keyed('{"a":1}'), keyed('{"a":1}')]), 2]
  ])
  page.calls[1].resolve('1null')
  page.calls[2].reject(new Error('the web view is gone'))
  await settle()
  assert.deepEqual(plain(answers.slice(1).map((event) => event.detail)), [
    ['7', [true, 'null']],
    ['["8","9"]', '[[false,"the web view is gone"],[false,"the web view is gone"]]']
  ])
})

test('the relay refuses a frame\'s text call and an overlong one at once, and drops malformed details', () => {
  const limit = scripts().message_limit
  const refusals = [
    [{ top: false }, '5 {"a":1}', [false, '"a frame sends its calls as custom-scheme requests"']],
    [{}, `6 {"a":"${'x'.repeat(limit)}"}`, [false, JSON.stringify(`the request body is larger than the limit of ${limit} bytes`)]]
  ]
  for (const [options, detail, reply] of refusals) {
    const page = createRelayPage(options)
    const answers = page.seen(wire.answer_event)
    page.window.dispatchEvent(page.event(wire.call_event, detail))
    assert.equal(page.calls.length, 0)
    assert.deepEqual(plain(answers.map((event) => event.detail)), [[detail.slice(0, 1), reply]])
  }
  const page = createRelayPage()
  const answers = page.seen(wire.answer_event)
  for (const detail of ['no-space', ' 1 {}', 7, null, ['1', 2, {}, null], ['1', 'cmd', {}]]) {
    assert.equal(page.window.dispatchEvent(page.event(wire.call_event, detail)), false, 'cancelled all the same')
  }
  assert.equal(page.calls.length + page.requests.length + answers.length, 0)
})

test('a request-form call goes to the custom scheme with the key and only string headers; its answer comes back as read', async () => {
  for (const top of [true, false]) {
    const page = createRelayPage({ top })
    const answers = page.seen(wire.answer_event)
    const body = new Uint8Array([1, 2, 3])
    const headers = { 'X-Kept': 'yes', 'X-Number': 5 }
    const send = (token, command) => page.window.dispatchEvent(page.event(wire.call_event, [token, command, headers, body]))
    send('1', 'plugin:a|b c')
    send('2', 'plugin:a|bytes')
    send('3', 'plugin:a|fails')
    assert.equal(page.requests.length, 3)
    const [first] = page.requests
    assert.equal(first.url, 'ipc://localhost/plugin%3Aa%7Cb%20c')
    assert.equal(first.init.method, 'POST')
    assert.equal(first.init.body, body)
    assert.equal(first.init.headers.get(wire.invoke_key_header), key())
    assert.equal(first.init.headers.get('X-Kept'), 'yes')
    assert.equal(first.init.headers.get('X-Number'), null)
    first.respond(answer('{"a":1}', { contentType: 'application/json,charset=utf-8' }))
    page.requests[1].respond(answer(new Uint8Array([9, 8]), { kind: 'error', contentType: 'application/octet-stream', status: 500 }))
    page.requests[2].fail(new TypeError('Load failed'))
    await settle()
    const details = Object.fromEntries(answers.map((event) => event.detail))
    assert.deepEqual(plain(details['1']), [200, 'ok', 'application/json', '{"a":1}'])
    assert.deepEqual(plain(details['2'].slice(0, 3)), [500, 'error', 'application/octet-stream'])
    assert.deepEqual([...new Uint8Array(details['2'][3])], [9, 8])
    assert.deepEqual(plain(details['3']), ['Load failed'])
  }
})

test('the relay posts window.ipc texts of the top-level document only, keyed; answers go to its own document only', async () => {
  const page = createRelayPage()
  const answers = page.seen(wire.answer_event)
  assert.equal(page.window.dispatchEvent(page.event(wire.relay_message_event, '{"m":1}')), false)
  assert.deepEqual(plain(page.messages), [[address, keyed('{"m":1}')]])
  page.window.dispatchEvent(page.event(wire.call_event, '1 {"a":1}'))
  await settle()
  page.window.document = {} // a new document in the same window
  page.calls[0].resolve('1null')
  await settle()
  assert.equal(answers.length, 0)

  const frame = createRelayPage({ top: false })
  assert.equal(frame.window.dispatchEvent(frame.event(wire.relay_message_event, '{"m":1}')), false)
  assert.equal(frame.messages.length, 0)
})

test('a relay that finds the listeners of the previous document in its window takes their place', async () => {
  const page = createRelayPage()
  page.run(scripts().parts.relay)
  page.window.dispatchEvent(page.event(wire.call_event, '1 {"a":1}'))
  page.window.dispatchEvent(page.event(wire.relay_message_event, '{"m":1}'))
  await settle()
  assert.equal(page.calls.length, 1)
  assert.equal(page.messages.length, 1)
})

test('window.ipc on Linux hands texts to the relay, and fails where no relay or no top-level document takes them', () => {
  const limit = scripts().message_limit
  const cases = [
    // [page options, what happens before the post, message, the error or null]
    [{}, null, 42, null],
    [{}, null, 'x'.repeat(limit + 1), `the message is longer than the limit of ${limit} characters`],
    [{ top: false }, null, '{}', 'window.ipc.postMessage is available only in the top-level document'],
    [{}, (page) => page.eraseListeners(), '{}', "the page bridge's relay is not in this document (document.open() removes it): the message was not sent"]
  ]
  for (const [options, before, message, error] of cases) {
    const page = createRelayPage(options)
    page.run(scripts().parts.relayed_message_endpoint)
    if (before) before(page)
    const post = () => page.window.ipc.postMessage(message)
    if (error === null) {
      post()
      assert.deepEqual(plain(page.messages), [[address, String(message)]])
    } else {
      assert.throws(post, { message: error })
    }
  }
  const page = createRelayPage()
  page.run(scripts().parts.relayed_message_endpoint)
  const endpoint = page.window.ipc
  assert.throws(() => page.run("'use strict'; window.ipc = {}"), { name: 'TypeError' })
  assert.ok(Object.isFrozen(endpoint))
})

test('a call goes through the real endpoint and relay to the native reply and back', async () => {
  const page = createRelayPage()
  page.run(scripts().parts.relayed_message_endpoint)
  const parts = scripts().parts
  for (const name of ['marker_and_bridge', 'sending_replies', 'labels', 'core', 'pattern', 'routing']) page.run(parts[name])
  const version = page.bridge.invoke('plugin:app|version', { a: 1 })
  const bytes = page.bridge.invoke('plugin:app|store', new Uint8Array([7]))
  await settle()
  assert.equal(page.calls.length, 1)
  const [document, text] = page.calls[0].value
  assert.equal(document, address)
  const message = JSON.parse(text)
  assert.equal(message[wire.invoke_key_member], key())
  assert.equal(message[wire.message_command_member], 'plugin:app|version')
  assert.deepEqual(message[wire.message_payload_member], { a: 1 })
  page.calls[0].resolve('1"1.0.0"')
  assert.equal(await version, '1.0.0')

  assert.equal(page.requests.length, 1, 'a byte payload goes as a request')
  assert.equal(page.requests[0].init.headers.get(wire.invoke_key_header), key())
  page.requests[0].respond(answer('"stored"'))
  assert.equal(await bytes, 'stored')
  assert.ok(!JSON.stringify(Object.getOwnPropertyNames(page.bridge)).includes(key()))
})

test('window.ipc on Windows posts over the engine channel of the top-level document and its frames only', () => {
  const cases = [
    // [where, webview present, posts]
    ['top', true, true],
    ['frame', true, true],
    ['frame of a frame', true, false],
    ['top', false, false]
  ]
  for (const [where, hasWebview, posts] of cases) {
    const page = createPage({ messageEndpoint: false })
    const window = page.window
    const top = where === 'top' ? window : {}
    window.top = top
    window.parent = where === 'frame' ? top : where === 'top' ? window : {}
    const sent = []
    if (hasWebview) window.chrome = { webview: { postMessage: (text) => sent.push(text) } }
    page.run(scripts().parts.engine_message_endpoint)
    const post = () => window.ipc.postMessage({ toString: () => 'text' })
    if (posts) {
      post()
      assert.deepEqual(sent, ['text'], where)
    } else {
      assert.throws(post, { message: 'the message channel is only open to the top-level document and its frames' })
    }
  }
})

// A top-level page on Windows with the drop forwarder, a device pixel ratio
// of 1.5, and what it posts.
function createDropPage({ top = true, withObjects = true } = {}) {
  const page = createEventPage({ top: top ? undefined : {} })
  page.sent = []
  const webview = { postMessage: (text) => page.sent.push([text]) }
  if (withObjects) webview.postMessageWithAdditionalObjects = (text, objects) => page.sent.push([text, objects])
  page.window.chrome = { webview }
  Object.defineProperty(page.window, 'devicePixelRatio', { get: () => 1.5 })
  page.run(scripts().parts.file_drop_forwarder)
  page.drag = (type, { types = ['Files'], files = [], trusted = true, x = 10, y = 21, path = [{ tagName: 'DIV' }] } = {}) => {
    const event = new FakeDragEvent(type, {
      cancelable: true, trusted, clientX: x, clientY: y, path, dataTransfer: new FakeDataTransfer(types, files)
    })
    page.window.dispatchEvent(event)
    return event
  }
  return page
}

test('the drop forwarder reports file drags in physical pixels and keeps the engine from opening dropped files', () => {
  const page = createDropPage()
  const pageSaw = page.seen('dragover')
  const prefix = wire.file_drag_message_prefix
  const files = [{ name: 'a.txt' }]
  const steps = [
    // [event, options, posted, default prevented]
    ['dragenter', {}, [[`${prefix} enter 15 32`]], false],
    ['dragenter', {}, [], false],
    ['dragover', { x: 2, y: 4 }, [[`${prefix} over 3 6`]], true],
    ['dragleave', {}, [], false],
    ['dragleave', {}, [[`${prefix} leave`]], false],
    ['dragenter', {}, [[`${prefix} enter 15 32`]], false],
    ['drop', { files }, [[`${prefix} drop 15 32`, files]], true],
    // Synthetic events and drags without files are not reported.
    ['dragenter', { trusted: false }, [], false],
    ['dragover', { types: ['text/plain'] }, [], false]
  ]
  for (const [type, options, posted, prevented] of steps) {
    const before = page.sent.length
    const event = page.drag(type, options)
    assert.deepEqual(page.sent.slice(before), posted, `${type} ${JSON.stringify(options)}`)
    assert.equal(event.defaultPrevented, prevented, `${type} ${JSON.stringify(options)}`)
  }
  assert.equal(pageSaw.length, 2, 'the page still gets its own drag events')
})

test('a dragged link is kept from replacing the page unless the page took it or it goes into an editable field', () => {
  const page = createDropPage()
  const link = ['text/uri-list']
  const cases = [
    // [event, options, default prevented]
    ['dragover', { types: link }, true],
    ['drop', { types: link }, true],
    ['drop', { types: link, path: [{ tagName: 'INPUT' }] }, false],
    ['drop', { types: link, path: [{ tagName: 'DIV', isContentEditable: true }] }, false],
    ['drop', { types: link, trusted: false }, false],
    ['drop', { types: ['text/plain'] }, false]
  ]
  for (const [type, options, prevented] of cases) {
    assert.equal(page.drag(type, options).defaultPrevented, prevented, `${type} ${JSON.stringify(options)}`)
  }
  assert.equal(page.sent.length, 0)
})

test('the drop forwarder stays out of frames and of engines without posts with objects', () => {
  for (const options of [{ top: false }, { withObjects: false }]) {
    const page = createDropPage(options)
    assert.equal(page.listeners.length, 0)
  }
})

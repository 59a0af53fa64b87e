'use strict'

// Calls from the page: callbacks, the custom-protocol request, its answer and
// the switch to the message endpoint.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, createMainPage, settle, answer } = require('./harness.js')

// Copies a value of the page's realm into this one, so that deepEqual does
// not trip over the other realm's prototypes.
const plain = (value) => JSON.parse(JSON.stringify(value))

const callbackCount = (page) => page.bridge.callbacks.size

test('transformCallback ids are fresh random numbers, drawn again on a clash', () => {
  const page = createMainPage({ randomValues: [7, 7, 7, 8] })
  assert.equal(page.bridge.transformCallback(() => {}), 7)
  assert.equal(page.bridge.transformCallback(() => {}), 8)
})

test('a one-shot callback is removed before it runs, a lasting one stays', () => {
  const page = createMainPage()
  const seen = []
  const once = page.bridge.transformCallback((data) => seen.push(['once', data, page.bridge.callbacks.has(once)]), true)
  const lasting = page.bridge.transformCallback((data) => seen.push(['lasting', data]))
  page.bridge.runCallback(once, 1)
  page.bridge.runCallback(once, 2)
  page.bridge.runCallback(lasting, 3)
  page.bridge.runCallback(lasting, 4)
  assert.deepEqual(seen, [['once', 1, false], ['lasting', 3], ['lasting', 4]])
  assert.equal(page.warnings.length, 1)
  assert.match(page.warnings[0][0], new RegExp(`callback id ${once}\\b.*reloaded`))
  page.bridge.unregisterCallback(lasting)
  assert.equal(callbackCount(page), 0)
})

test('invoke waits for ipc, checking every 50 ms, then sends in order', async () => {
  const page = createPage()
  const parts = scripts().parts
  page.run(parts.marker_and_bridge)
  page.run(parts.sending)
  page.run(parts.labels)
  page.run(parts.core)

  const first = page.bridge.invoke('plugin:app|name')
  const second = page.bridge.invoke('plugin:app|version')
  assert.equal(page.intervals.length, 1, 'one check for all waiting calls')
  assert.equal(page.intervals[0].delay, 50)
  page.tick()
  assert.equal(page.requests.length, 0, 'nothing is sent while ipc is missing')

  page.run(parts.pattern)
  page.run(parts.routing)
  assert.equal(page.requests.length, 0)
  page.tick()
  assert.deepEqual(page.requests.map((request) => request.url), [
    'ipc://localhost/plugin%3Aapp%7Cname',
    'ipc://localhost/plugin%3Aapp%7Cversion'
  ])
  assert.ok(page.intervals[0].cleared)

  page.requests[1].respond(answer('"1.0.0"'))
  page.requests[0].respond(answer('"Quillet Dev"'))
  assert.equal(await first, 'Quillet Dev')
  assert.equal(await second, '1.0.0')

  page.bridge.invoke('plugin:app|name')
  assert.equal(page.requests.length, 3, 'once ipc exists, calls go at once')
  assert.equal(page.intervals.length, 1)
})

test('the custom-protocol request carries the ids, the key and the content type', () => {
  const page = createMainPage({ randomValues: [11, 22] })
  page.bridge.invoke('plugin:window|set_title', { title: 'x' }, {
    headers: { 'X-Extra': 'kept', 'content-type': 'text/bogus', 'CASEMENT-INVOKE-KEY': 'forged', 'Casement-Callback': '1' }
  })
  const [request] = page.requests
  assert.equal(request.url, 'ipc://localhost/plugin%3Awindow%7Cset_title')
  assert.equal(request.init.method, 'POST')
  assert.equal(request.init.body, '{"title":"x"}')
  assert.deepEqual({ ...request.init.headers }, {
    'x-extra': 'kept',
    'Content-Type': 'application/json',
    'Casement-Callback': '11',
    'Casement-Error': '22',
    'Casement-Invoke-Key': scripts().invoke_key
  })
})

test('options headers given as a Headers object or as pairs are sent too', () => {
  const page = createMainPage()
  page.bridge.invoke('plugin:__CASEMENT_CHANNEL__|fetch', null, { headers: new Headers({ 'Casement-Channel-Id': '5' }) })
  page.bridge.invoke('plugin:__CASEMENT_CHANNEL__|fetch', null, { headers: [['Casement-Channel-Id', '6']] })
  assert.equal(page.requests[0].init.headers['casement-channel-id'], '5')
  assert.equal(page.requests[1].init.headers['casement-channel-id'], '6')
  assert.equal(page.requests[0].init.body, 'null')
})

test('invoke sends an empty object when no payload is given', () => {
  const page = createMainPage()
  page.bridge.invoke('plugin:app|version')
  assert.equal(page.requests[0].init.body, '{}')
  assert.equal(page.requests[0].init.headers['Content-Type'], 'application/json')
})

// Payloads built in the page's realm, with what the body must be.
const jsonPayloads = [
  ['a Map becomes an object', 'new Map([["a", 1], ["__proto__", 2]])', '{"a":1,"__proto__":2}'],
  ['a nested Map', '({ m: new Map([["k", new Map([["n", true]])]]) })', '{"m":{"k":{"n":true}}}'],
  ['a nested Uint8Array becomes its bytes', '({ bytes: new Uint8Array([0, 7, 255]) })', '{"bytes":[0,7,255]}'],
  ['a nested ArrayBuffer becomes its bytes', '({ buffer: new Uint8Array([1, 2]).buffer })', '{"buffer":[1,2]}'],
  ['the conversion hook replaces its object',
    '({ item: { secret: 1, __CASEMENT_TO_IPC_KEY__() { return { converted: new Map([["x", 1]]) } } } })',
    '{"item":{"converted":{"x":1}}}'],
  ['a subclass of Map still becomes an object', '(() => { class Tags extends Map {}; return { t: new Tags([["a", 1]]) } })()', '{"t":{"a":1}}'],
  ['bytes inside arrays and prototype-less objects are found',
    '(() => { const o = Object.create(null); o.a = [new Uint8Array([3])]; return o })()', '{"a":[[3]]}'],
  ['other values stay as JSON', '({ n: 1.5, s: "é", list: [1, null], no: undefined })', '{"n":1.5,"s":"é","list":[1,null]}']
]

for (const [name, source, body] of jsonPayloads) {
  test(`JSON payload: ${name}`, () => {
    const page = createMainPage()
    page.bridge.invoke('plugin:app|version', page.run(source))
    assert.equal(page.requests[0].init.headers['Content-Type'], 'application/json')
    assert.equal(page.requests[0].init.body, body)
  })
}

test('a page channel is sent as its channel reference', () => {
  const page = createMainPage({ randomValues: [4242] })
  page.run(scripts().parts.channel)
  page.bridge.invoke('plugin:menu|new', { handler: page.run('new Channel()') })
  assert.equal(page.requests[0].init.body, '{"handler":"__CHANNEL__:4242"}')
})

const rawPayloads = [
  ['Uint8Array', 'new Uint8Array([1, 2, 3])'],
  ['ArrayBuffer', 'new ArrayBuffer(4)'],
  ['Float32Array', 'new Float32Array([1.5])'],
  ['DataView', 'new DataView(new ArrayBuffer(2))'],
  ['array', '[1, 2, 3]']
]

for (const [name, source] of rawPayloads) {
  test(`raw payload: a top-level ${name} is sent as it is`, () => {
    const page = createMainPage()
    const payload = page.run(source)
    page.bridge.invoke('plugin:app|version', payload)
    assert.equal(page.requests[0].init.headers['Content-Type'], 'application/octet-stream')
    assert.equal(page.requests[0].init.body, payload)
  })
}

// Answers of the custom-protocol endpoint and how the call settles.
const answers = [
  ['ok with JSON resolves with the value', () => answer('{"a":[1]}'), 'resolve', { a: [1] }],
  ['error with JSON rejects with the value', () => answer('"Command x not allowed by ACL"', { kind: 'error' }), 'reject', 'Command x not allowed by ACL'],
  ['ok with text resolves with the text', () => answer('hello', { contentType: 'text/plain' }), 'resolve', 'hello'],
  ['only the first comma-separated part of the type counts',
    () => answer('[2]', { contentType: 'application/json, text/plain' }), 'resolve', [2]],
  ['a 500 answer without the kind header rejects with its text',
    () => answer('missing Origin header', { kind: null, status: 500, contentType: 'text/plain' }), 'reject', 'missing Origin header'],
  ['a 405 answer rejects with its text',
    () => answer('only POST and OPTIONS are allowed', { kind: null, status: 405, contentType: 'text/plain' }), 'reject',
    'only POST and OPTIONS are allowed']
]

for (const [name, makeAnswer, outcome, expected] of answers) {
  test(`answer: ${name}`, async () => {
    const page = createMainPage()
    const call = page.bridge.invoke('plugin:app|version')
    page.requests[0].respond(makeAnswer())
    const settled = await call.then((value) => ['resolve', value], (value) => ['reject', value])
    assert.deepEqual(plain(settled), [outcome, expected])
    assert.equal(callbackCount(page), 0, 'both callbacks are gone')
    assert.equal(page.posted.length, 0)
  })
}

// The type is compared whole: a parameter makes it "any other".
for (const contentType of ['application/octet-stream', 'application/json; charset=utf-8']) {
  test(`answer: ${contentType} is read as an ArrayBuffer`, async () => {
    const page = createMainPage()
    const call = page.bridge.invoke('plugin:image|rgba')
    page.requests[0].respond(answer(new Uint8Array([91, 93]), { contentType }))
    const value = await call
    assert.equal(Object.prototype.toString.call(value), '[object ArrayBuffer]')
    assert.deepEqual([...new Uint8Array(value)], [91, 93])
  })
}

function messageOf(page, index) {
  return JSON.parse(page.posted[index])
}

test('a failed request switches to the message endpoint for good', async () => {
  const page = createMainPage({ randomValues: [31, 32, 33, 34] })
  const call = page.bridge.invoke('plugin:app|version', { bytes: new Uint8Array([5]) }, { headers: { 'X-A': 'b' } })
  page.requests[0].fail(new TypeError('Load failed'))
  await settle()

  assert.equal(page.warnings.length, 1)
  assert.match(page.warnings[0][0], /custom protocol failed/)
  assert.deepEqual(messageOf(page, 0), {
    cmd: 'plugin:app|version',
    callback: 31,
    error: 32,
    options: { headers: { 'x-a': 'b' }, customProtocolIpcBlocked: true },
    payload: { bytes: [5] },
    __CASEMENT_INVOKE_KEY__: scripts().invoke_key
  })

  // The answer comes back as a script that calls runCallback.
  page.run('window.__CASEMENT_INTERNALS__.runCallback(31, "1.0.0")')
  assert.equal(await call, '1.0.0')

  // Later calls skip the custom protocol, raw payloads included.
  page.bridge.invoke('plugin:app|name', new Uint8Array([1, 2]))
  assert.equal(page.requests.length, 1)
  assert.deepEqual(messageOf(page, 1), {
    cmd: 'plugin:app|name',
    callback: 33,
    error: 34,
    options: { customProtocolIpcBlocked: true },
    payload: [1, 2],
    __CASEMENT_INVOKE_KEY__: scripts().invoke_key
  })
})

test('an answer whose body cannot be read also switches to the message endpoint', async () => {
  const page = createMainPage()
  page.bridge.invoke('plugin:app|version')
  page.requests[0].respond(answer('{not json'))
  await settle()
  assert.equal(page.posted.length, 1)
  assert.equal(messageOf(page, 0).options.customProtocolIpcBlocked, true)
})

test('a fetch that throws at once counts as a failed request', async () => {
  const page = createPage()
  page.window.fetch = () => { throw new TypeError('blocked') }
  for (const script of scripts().scripts) page.run(script.text)
  page.bridge.invoke('plugin:app|version')
  await settle()
  assert.equal(page.posted.length, 1)
})

test('a payload that cannot be written rejects the call and keeps the transport', async () => {
  const page = createMainPage()
  const call = page.bridge.invoke('plugin:app|version', { big: page.run('1n') })
  await assert.rejects(call, (error) => error.name === 'TypeError')
  assert.equal(page.requests.length, 0)
  assert.equal(callbackCount(page), 0)
  page.bridge.invoke('plugin:app|version')
  assert.equal(page.requests.length, 1, 'the custom protocol is still used')
})

test('without a message endpoint the fallback rejects the call', async () => {
  const page = createMainPage({ messageEndpoint: false })
  const call = page.bridge.invoke('plugin:app|version')
  page.requests[0].fail(new TypeError('Load failed'))
  await assert.rejects(call, /no message endpoint/)
})

test('an endpoint that refuses the text rejects the call instead of leaving it pending', async () => {
  const page = createPage({ messageEndpoint: false })
  Object.defineProperty(page.window, 'ipc', {
    value: Object.freeze({
      postMessage: () => { throw new Error('window.ipc.postMessage is available only in the top-level document') }
    })
  })
  for (const script of scripts().scripts) page.run(script.text)
  const call = page.bridge.invoke('plugin:app|version')
  page.requests[0].fail(new TypeError('Load failed'))
  await assert.rejects(call, (error) => error === 'window.ipc.postMessage is available only in the top-level document')
  assert.equal(callbackCount(page), 0)
})

test('a 403 without response kind (a wrong key) settles no call and keeps the transport', async () => {
  const page = createMainPage()
  let settled = false
  page.bridge.invoke('plugin:app|version').then(() => { settled = true }, () => { settled = true })
  page.requests[0].respond(answer('', { kind: null, contentType: 'text/plain', status: 403 }))
  await settle()
  assert.equal(settled, false)
  assert.equal(page.posted.length, 0)
  assert.equal(page.warnings.length, 0)
  // A 500 without response kind still rejects.
  const failing = page.bridge.invoke('plugin:app|version')
  page.requests[1].respond(answer('unknown content type', { kind: null, contentType: 'text/plain', status: 500 }))
  await assert.rejects(failing, (error) => error === 'unknown content type')
})

test('where custom schemes lose request bodies only the channel-data fetch uses them', () => {
  const page = createPage()
  const parts = scripts().parts
  for (const part of ['marker_and_bridge', 'sending_android', 'labels', 'pattern', 'routing', 'core']) page.run(parts[part])
  page.bridge.invoke('plugin:app|version')
  page.bridge.invoke('plugin:__CASEMENT_CHANNEL__|fetch', null, { headers: { 'Casement-Channel-Id': '0' } })
  assert.equal(page.posted.length, 1)
  assert.equal(messageOf(page, 0).options.customProtocolIpcBlocked, false)
  assert.equal(page.requests.length, 1)
  assert.equal(page.requests[0].url, 'ipc://localhost/plugin%3A__CASEMENT_CHANNEL__%7Cfetch')
})

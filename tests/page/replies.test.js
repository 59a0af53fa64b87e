'use strict'

// Calls carried by the relay: where the web view has a relay in an isolated
// world, which alone holds the invocation key, every document sends each call
// to it as a call event and settles it from the answer event: the top-level
// document's plain calls as message texts answered by replies, the rest as
// custom-scheme requests that the relay makes. The page's world never holds
// the key.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, settle } = require('./harness.js')

// A page whose window dispatches events, with a stand-in for the relay: it
// consumes call events before anyone else, cancels them and records their
// details.
function createRelayedPage({
  topLevel = true,
  relay = true,
  randomValues,
  parts: names = ['marker_and_bridge', 'sending_replies', 'labels', 'core', 'pattern', 'routing']
} = {}) {
  const page = createPage({ randomValues })
  const window = page.window
  const target = new EventTarget()
  const registered = []
  window.addEventListener = (type, listener, options) => {
    registered.push([type, listener, options])
    target.addEventListener(type, listener, options)
  }
  // What document.open() does to the window's listeners. (Node's
  // removeEventListener takes the capture flag only in an options object.)
  page.eraseListeners = () => {
    for (const [type, listener, options] of registered.splice(0)) {
      target.removeEventListener(type, listener, { capture: options === true || Boolean(options && options.capture) })
    }
  }
  window.dispatchEvent = target.dispatchEvent.bind(target)
  window.CustomEvent = CustomEvent
  window.Event = Event
  // A frame of the top-level document's origin otherwise.
  if (!topLevel) {
    window.location = { origin: 'https://dev.example' }
    window.top = { location: { origin: 'https://dev.example' } }
  }
  page.calls = []
  page.relayListener = (event) => {
    event.stopImmediatePropagation()
    event.preventDefault()
    if (event.detail !== '') page.calls.push(event.detail)
  }
  if (relay) {
    window.addEventListener('casement-ipc-call', page.relayListener, true)
  }
  page.answer = (token, reply) => window.dispatchEvent(new CustomEvent('casement-ipc-answer', { detail: [token, reply] }))
  const parts = scripts().parts
  for (const name of names) {
    page.run(parts[name])
  }
  return page
}

// The token and the posted message of call event `index`.
function callOf(page, index) {
  const detail = page.calls[index]
  const space = detail.indexOf(' ')
  return { token: detail.slice(0, space), message: JSON.parse(detail.slice(space + 1)) }
}

test('a call goes to the relay as its token and message, and settles from the reply; the calls of one task go together', async () => {
  const page = createRelayedPage({ randomValues: [41, 42, 43, 44] })
  const call = page.bridge.invoke('plugin:app|version', { a: 1 }, { headers: { 'X-A': 'b' } })
  await settle()
  assert.equal(page.requests.length, 0, 'no custom-scheme request')
  assert.equal(page.posted.length, 0, 'nothing through window.ipc.postMessage')
  assert.deepEqual(callOf(page, 0), {
    token: '1',
    message: {
      cmd: 'plugin:app|version',
      callback: 41,
      error: 42,
      options: { headers: { 'x-a': 'b' }, customProtocolIpcBlocked: false },
      payload: { a: 1 }
    }
  })
  page.answer('1', [true, '{"version":"1.0.0"}'])
  assert.deepEqual(JSON.parse(JSON.stringify(await call)), { version: '1.0.0' })
  assert.equal(page.bridge.callbacks.size, 0)

  const failing = page.bridge.invoke('plugin:app|name')
  await settle()
  assert.equal(callOf(page, 1).token, '2')
  page.answer('2', [false, '"Command plugin:app|name not allowed by ACL"'])
  await assert.rejects(failing, (error) => error === 'Command plugin:app|name not allowed by ACL')

  // Calls posted together are answered together; a null reply leaves its
  // call to the script that answers it.
  const calls = ['a', 'b', 'c'].map((name) => page.bridge.invoke(`plugin:app|${name}`))
  await settle()
  // One call event for the three: [[tokens], [texts]].
  const [tokens, texts] = page.calls[2]
  assert.deepEqual(Array.prototype.slice.call(tokens), ['3', '4', '5'])
  assert.deepEqual(Array.prototype.slice.call(texts).map((text) => JSON.parse(text).cmd), ['plugin:app|a', 'plugin:app|b', 'plugin:app|c'])
  page.answer('["3","4","5"]', '[[true,"A"],null,[false,"C"]]')
  assert.equal(await calls[0], 'A')
  await assert.rejects(calls[2], (error) => error === 'C')
  assert.equal(page.bridge.callbacks.size, 2, 'the call answered by a script still waits')
  assert.deepEqual(page.warnings, [])
})

// A call goes one way: the sending script keeps the callbacks its answers
// settle, so it needs nothing of the scripts that start calls.
test('the sending script alone carries a call and settles it from the reply', async () => {
  const page = createRelayedPage({ randomValues: [51, 52], parts: ['marker_and_bridge', 'sending_replies'] })
  const seen = []
  const callback = page.bridge.transformCallback((data) => seen.push(['ok', data]), true)
  const error = page.bridge.transformCallback((data) => seen.push(['error', data]), true)
  assert.deepEqual([callback, error], [51, 52])
  page.bridge.postMessage({ cmd: 'plugin:window|inner_size', callback, error, payload: { label: 'main' } })
  await settle()
  assert.equal(callOf(page, 0).token, '1')
  page.answer('1', [true, '{"width":800,"height":600}'])
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [['ok', { width: 800, height: 600 }]])
  assert.equal(page.bridge.callbacks.size, 1, 'the one-shot success callback is gone; core.js removes the error one')
})

test('a null reply, an unknown token or a malformed answer settles nothing; a bad JSON text fails the call', async () => {
  const page = createRelayedPage()
  const outcomes = []
  for (let index = 0; index < 2; index++) {
    page.bridge.invoke('plugin:app|version').then((value) => outcomes.push(['ok', value]), (error) => outcomes.push(['error', error]))
  }
  await settle()
  page.answer('1', null)
  page.answer('7', [true, '"forged"'])
  page.window.dispatchEvent(new CustomEvent('casement-ipc-answer', { detail: 'not a list' }))
  page.answer('2', [true, 'undefined'])
  page.answer('1', [true, '"too late: the token was used"'])
  await settle()
  assert.equal(outcomes.length, 1)
  assert.equal(outcomes[0][0], 'error')
  assert.equal(outcomes[0][1].name, 'SyntaxError')
  // The call answered with null keeps its callbacks, as one with a wrong key does.
  assert.equal(page.bridge.callbacks.size, 2)
})

test('no script of the relay form holds the key', () => {
  assert.ok(!scripts().parts.sending_replies.includes(scripts().invoke_key))
  assert.ok(scripts().parts.sending.includes(scripts().invoke_key), 'the form without a relay still holds it')
})

test('byte payloads, the channel-data fetch and every call of a frame go to the relay as requests, without the key', async () => {
  const page = createRelayedPage({ randomValues: [11, 12, 13, 14] })
  const bytes = page.bridge.invoke('plugin:app|version', new Uint8Array([1, 2]), { headers: { 'Casement-Invoke-Key': 'forged', 'X-A': 'b' } })
  const fetched = page.bridge.invoke('plugin:__CASEMENT_CHANNEL__|fetch', null, { headers: { 'Casement-Channel-Id': '1' } })
  const frame = createRelayedPage({ topLevel: false, randomValues: [21, 22] })
  const framed = frame.bridge.invoke('plugin:app|version', { a: 1 })
  for (const each of [page, frame]) {
    assert.equal(each.requests.length, 0, 'no fetch of the page world')
    assert.equal(each.posted.length, 0)
  }
  assert.equal(page.calls.length, 2)
  const [token, command, headers, body] = page.calls[0]
  assert.deepEqual([token, command, { ...headers }, [...new Uint8Array(body.buffer || body)]], [
    '1', 'plugin:app|version',
    { 'x-a': 'b', 'Content-Type': 'application/octet-stream', 'Casement-Callback': '11', 'Casement-Error': '12' },
    [1, 2]
  ])
  assert.equal(page.calls[1][1], 'plugin:__CASEMENT_CHANNEL__|fetch')
  assert.equal(frame.calls[0][1], 'plugin:app|version')

  // Answers come as the custom scheme gave them: JSON text, plain text or bytes.
  page.answer('1', [200, 'ok', 'application/json', '"1.0.0"'])
  page.answer('2', [200, 'ok', 'application/octet-stream', new Uint8Array([7]).buffer])
  frame.answer('1', [200, 'error', 'text/plain', 'refused'])
  assert.equal(await bytes, '1.0.0')
  assert.deepEqual([...new Uint8Array(await fetched)], [7])
  await assert.rejects(framed, (error) => error === 'refused')
})

test('a request answered as a wrong key settles nothing; a failed one goes to the message endpoint', async () => {
  const page = createRelayedPage()
  const outcomes = []
  page.bridge.invoke('plugin:app|version', new Uint8Array([1])).then((value) => outcomes.push(value))
  page.bridge.invoke('plugin:app|version', new Uint8Array([2])).then((value) => outcomes.push(value))
  page.answer('1', [403, null, 'text/plain', ''])
  page.answer('2', ['TypeError: Load failed'])
  await settle()
  assert.deepEqual(outcomes, [])
  assert.equal(page.warnings.length, 1)
  assert.equal(page.posted.length, 1, 'the failed call went to window.ipc.postMessage')
  assert.equal(JSON.parse(page.posted[0]).__CASEMENT_INVOKE_KEY__, undefined, 'the relay adds the key')
})

test('a call whose relay was erased fails at once, and so does every call still waiting', async () => {
  const page = createRelayedPage()
  const waiting = page.bridge.invoke('plugin:app|version')
  await settle()
  page.eraseListeners()
  const seen = []
  page.window.addEventListener('casement-ipc-call', (event) => seen.push(event.detail))
  const failing = page.bridge.invoke('plugin:app|name')
  const gone = "the page bridge's relay is not in this document (document.open() removes it): the call was not sent"
  await assert.rejects(failing, (error) => error === gone)
  await assert.rejects(waiting, (error) => error === gone)
  assert.equal(seen.length, 1)
  assert.ok(!seen[0].includes(scripts().invoke_key))
  assert.equal(page.bridge.callbacks.size, 0)
})

test('a document whose relay has not run yet sends to it all the same; one without it fails its calls', async () => {
  // The web view may run the relay's script after this document's.
  const late = createRelayedPage({ relay: false })
  late.window.addEventListener('casement-ipc-call', late.relayListener, true)
  late.bridge.invoke('plugin:app|version')
  await settle()
  assert.equal(late.calls.length, 1)

  const page = createRelayedPage({ relay: false })
  const seen = []
  page.window.addEventListener('casement-ipc-call', (event) => seen.push(event.detail))
  await assert.rejects(page.bridge.invoke('plugin:app|version'),
    (error) => error === "the page bridge's relay is not in this document (document.open() removes it): the call was not sent")
  assert.equal(page.requests.length, 0)
  assert.equal(seen.length, 1)
  assert.ok(!seen[0].includes(scripts().invoke_key))
})

test('an erased answer listener is put back, and the calls that waited for it fail', async () => {
  const page = createRelayedPage()
  const waiting = page.bridge.invoke('plugin:app|version')
  await settle()
  page.eraseListeners()
  // The relay comes back with the next document element; this script's
  // closure stays.
  page.window.addEventListener('casement-ipc-call', page.relayListener, true)
  const next = page.bridge.invoke('plugin:app|name')
  const waitingFails = assert.rejects(waiting, (error) => error === "the page bridge's relay is not in this document (document.open() removes it): the call was not sent")
  await settle()
  await waitingFails
  assert.equal(callOf(page, 1).token, '2')
  page.answer('2', [true, '"Quillet"'])
  assert.equal(await next, 'Quillet')
})

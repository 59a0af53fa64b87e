'use strict'

// Calls answered by replies: where the web view's relay answers calls, the
// top-level document sends each one as a call event and settles it from the
// answer event that carries its reply.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, settle } = require('./harness.js')

// A page whose window dispatches events, with a stand-in for the relay: it
// consumes call events before anyone else, cancels them and records their
// details.
function createRelayedPage({ topLevel = true, relay = true, randomValues } = {}) {
  const page = createPage({ randomValues })
  const window = page.window
  const target = new EventTarget()
  window.addEventListener = target.addEventListener.bind(target)
  window.dispatchEvent = target.dispatchEvent.bind(target)
  window.CustomEvent = CustomEvent
  window.Event = Event
  // A frame of the top-level document's origin otherwise.
  if (!topLevel) {
    window.location = { origin: 'https://dev.example' }
    window.top = { location: { origin: 'https://dev.example' } }
  }
  page.calls = []
  if (relay) {
    window.addEventListener('casement-ipc-call', (event) => {
      event.stopImmediatePropagation()
      event.preventDefault()
      if (event.detail !== '') page.calls.push(event.detail)
    }, true)
  }
  page.answer = (token, reply) => window.dispatchEvent(new CustomEvent('casement-ipc-answer', { detail: [token, reply] }))
  const parts = scripts().parts
  for (const name of ['marker_and_bridge', 'sending_replies', 'labels', 'core', 'pattern', 'routing']) {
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

test('a call goes to the relay as its token and message, and settles from the reply', async () => {
  const page = createRelayedPage({ randomValues: [41, 42, 43, 44] })
  const call = page.bridge.invoke('plugin:app|version', { a: 1 }, { headers: { 'X-A': 'b' } })
  assert.equal(page.requests.length, 0, 'no custom-scheme request')
  assert.equal(page.posted.length, 0, 'nothing through window.ipc.postMessage')
  assert.deepEqual(callOf(page, 0), {
    token: '1',
    message: {
      cmd: 'plugin:app|version',
      callback: 41,
      error: 42,
      options: { headers: { 'x-a': 'b' }, customProtocolIpcBlocked: false },
      payload: { a: 1 },
      __CASEMENT_INVOKE_KEY__: scripts().invoke_key
    }
  })
  page.answer('1', [true, '{"version":"1.0.0"}'])
  assert.deepEqual(JSON.parse(JSON.stringify(await call)), { version: '1.0.0' })
  assert.equal(page.bridge.callbacks.size, 0)

  const failing = page.bridge.invoke('plugin:app|name')
  assert.equal(callOf(page, 1).token, '2')
  page.answer('2', [false, '"Command plugin:app|name not allowed by ACL"'])
  await assert.rejects(failing, (error) => error === 'Command plugin:app|name not allowed by ACL')
  assert.deepEqual(page.warnings, [])
})

test('a null reply, an unknown token or a malformed answer settles nothing; a bad JSON text fails the call', async () => {
  const page = createRelayedPage()
  const outcomes = []
  for (let index = 0; index < 2; index++) {
    page.bridge.invoke('plugin:app|version').then((value) => outcomes.push(['ok', value]), (error) => outcomes.push(['error', error]))
  }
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

test('byte payloads, the channel-data fetch and every call of a frame use the custom scheme', async () => {
  const page = createRelayedPage()
  page.bridge.invoke('plugin:app|version', new Uint8Array([1, 2]))
  page.bridge.invoke('plugin:__CASEMENT_CHANNEL__|fetch', null, { headers: { 'Casement-Channel-Id': '1' } })
  assert.equal(page.calls.length, 0)
  assert.equal(page.requests.length, 2)

  const frame = createRelayedPage({ topLevel: false })
  frame.bridge.invoke('plugin:app|version')
  assert.equal(frame.calls.length, 0)
  assert.equal(frame.requests.length, 1)
})

test('a top-level document without the relay keeps the custom scheme, and no call event leaves the bridge', async () => {
  const page = createRelayedPage({ relay: false })
  const seen = []
  page.window.addEventListener('casement-ipc-call', (event) => seen.push(event.detail))
  page.bridge.invoke('plugin:app|version')
  assert.equal(page.requests.length, 1)
  assert.deepEqual(seen, [])
})

'use strict'

// The invocation key must stay out of reach of page scripts: no global or
// bridge member holds it, and a page that replaces built-ins after the
// start-up scripts ran sees neither the key nor the call.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createMainPage, settle, answer } = require('./harness.js')

const key = () => scripts().invoke_key

// Everything a value can show a page script: nested members (own and
// inherited enumerable ones are all reachable), and the source text of
// functions.
function exposes(value, needle, seen = new Set()) {
  if (typeof value === 'string') return value.includes(needle)
  if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return false
  if (seen.has(value)) return false
  seen.add(value)
  if (typeof value === 'function' && Function.prototype.toString.call(value).includes(needle)) return true
  let names
  try {
    names = Reflect.ownKeys(value)
  } catch (_) {
    return false
  }
  for (const name of names) {
    const descriptor = Reflect.getOwnPropertyDescriptor(value, name)
    if (descriptor && 'value' in descriptor && exposes(descriptor.value, needle, seen)) return true
  }
  if (value instanceof Map) {
    for (const [entryKey, entryValue] of value) {
      if (exposes(entryKey, needle, seen) || exposes(entryValue, needle, seen)) return true
    }
  }
  return false
}

test('neither the bridge object nor any global holds the key', () => {
  const page = createMainPage()
  page.bridge.transformCallback(() => {})
  assert.ok(!exposes(page.bridge, key()), 'bridge object')
  for (const name of Reflect.ownKeys(page.window)) {
    if (name === 'window' || name === 'globalThis') continue
    assert.ok(!exposes(page.window[name], key()), `global ${String(name)}`)
  }
})

// Replaces, from page code, everything the bridge scripts might look up late,
// and records every argument and receiver that reaches the replacements. A
// call whose payload and options are not page objects must reach none of
// them: whatever is never reached can see neither the key nor the call.
const spySource = `
(function () {
  // The spies themselves use only what they do not replace.
  const apply = Reflect.apply
  const define = Object.defineProperty
  const seen = []
  window.__seen = seen
  const record = (...values) => { for (const value of values) seen[seen.length] = value }
  const wrapMethod = (object, name) => {
    const original = object[name]
    define(object, name, {
      configurable: true,
      writable: true,
      value: function (...args) { record(this, ...args); return apply(original, this, args) }
    })
  }
  const wrapGlobal = (name) => {
    const original = window[name]
    window[name] = function (...args) { record(...args); return apply(original, this, args) }
  }

  wrapGlobal('fetch')
  const OriginalHeaders = Headers
  const originalEntries = Headers.prototype.entries
  window.Headers = function (init) { record(init); return new OriginalHeaders(init) }
  for (const name of ['get', 'set', 'append', 'forEach', 'entries', 'has']) wrapMethod(OriginalHeaders.prototype, name)
  define(OriginalHeaders.prototype, Symbol.iterator, {
    configurable: true,
    value: function () { record(this); return apply(originalEntries, this, []) }
  })
  for (const name of ['json', 'text', 'arrayBuffer']) wrapMethod(Response.prototype, name)
  for (const name of ['stringify', 'parse']) wrapMethod(JSON, name)
  for (const name of ['then', 'catch', 'finally']) wrapMethod(Promise.prototype, name)
  for (const name of ['defineProperty', 'create', 'assign', 'keys', 'entries', 'fromEntries']) wrapMethod(Object, name)
  for (const name of ['call', 'apply', 'bind']) wrapMethod(Function.prototype, name)
  for (const name of ['slice', 'indexOf', 'split', 'toLowerCase', 'concat']) wrapMethod(String.prototype, name)
  for (const name of ['push', 'join', 'map', 'forEach']) wrapMethod(Array.prototype, name)
  for (const name of ['get', 'set', 'has', 'delete', 'forEach']) wrapMethod(Map.prototype, name)
  wrapMethod(console, 'warn')
  wrapMethod(crypto, 'getRandomValues')
  wrapGlobal('encodeURIComponent')
  // Inherited getters and setters that would run on plain objects holding
  // the key.
  for (const name of ['headers', 'body', 'method', 'signal', 'window', 'cmd', 'then', 'toJSON', 'Casement-Invoke-Key', '__CASEMENT_INVOKE_KEY__']) {
    define(Object.prototype, name, {
      configurable: true,
      get () { record(this); return undefined },
      set (value) { record(this, value) }
    })
  }
  define(Object.prototype, Symbol.iterator, {
    configurable: true,
    get () { record(this); return undefined }
  })
})()
`

// Nothing a replacement recorded, read before anything else touches the
// page's (replaced) built-ins.
function assertNothingSeen(page) {
  const seen = page.window.__seen
  const count = seen.length
  assert.equal(count, 0, 'replaced built-ins were reached during the call')
}

test('replaced built-ins see neither the key nor a custom-protocol call', async () => {
  const page = createMainPage()
  page.run(spySource)
  const call = page.bridge.invoke('plugin:app|version', { list: [1, 2], map: new Map([['a', 1]]) }, { headers: { 'X-Extra': '1' } })
  assert.equal(page.requests.length, 1, 'the genuine fetch captured at start-up sent the call')
  assert.equal(page.requests[0].init.headers['Casement-Invoke-Key'], key())
  page.requests[0].respond(answer('"1.0.0"'))
  await settle()
  assertNothingSeen(page)
  // Awaiting the page's promise from here goes through its (replaced) then,
  // so it comes last.
  assert.equal(await call, '1.0.0')
})

test('replaced built-ins see neither the key nor a call on the message endpoint', async () => {
  const page = createMainPage()
  page.run(spySource)
  page.bridge.invoke('plugin:app|version', { bytes: new Uint8Array([1]) })
  page.requests[0].fail(new TypeError('Load failed'))
  await settle()
  page.bridge.invoke('plugin:app|name', { second: true })
  assert.equal(page.posted.length, 2, 'the genuine endpoint got both calls')
  assertNothingSeen(page)
  for (const text of page.posted) assert.equal(JSON.parse(text).__CASEMENT_INVOKE_KEY__, key())
})

test('a page-defined conversion hook sees only its own object', async () => {
  const page = createMainPage()
  const received = []
  page.window.__received = received
  page.run(`window.__CASEMENT_INTERNALS__.invoke('plugin:app|version', {
    item: { __CASEMENT_TO_IPC_KEY__ () { window.__received.push(this, ...arguments); return 1 } }
  })`)
  page.requests[0].fail(new TypeError('Load failed'))
  await settle()
  assert.equal(page.posted.length, 1)
  assert.ok(received.length > 0)
  assert.ok(!received.some((value) => exposes(value, key())))
})

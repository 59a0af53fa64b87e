'use strict'

// What the start-up list defines on a fresh page before any page script.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, createMainPage } = require('./harness.js')

function assertLocked(object, name) {
  const descriptor = Object.getOwnPropertyDescriptor(object, name)
  assert.ok(descriptor, `${name} is defined`)
  assert.equal(descriptor.writable, false, `${name} is read-only`)
  assert.equal(descriptor.enumerable, false, `${name} is not enumerable`)
  assert.equal(descriptor.configurable, false, `${name} is not configurable`)
}

test('the in-shell marker is true and locked, the bridge binding too', () => {
  const page = createMainPage()
  assert.equal(page.run('isCasement'), true)
  assertLocked(page.window, 'isCasement')
  assertLocked(page.window, '__CASEMENT_INTERNALS__')
  assert.ok(Object.isExtensible(page.bridge))
  assert.deepEqual({ ...page.bridge.plugins }, {})
})

test('the marker script keeps a bridge object that already exists', () => {
  const page = createPage()
  page.run("Object.defineProperty(window, '__CASEMENT_INTERNALS__', { value: { existing: 1 } })")
  page.run(scripts().parts.marker_and_bridge)
  assert.equal(page.bridge.existing, 1)
  assert.equal(page.bridge.plugins, undefined)
})

test('bridge members are read-only, not enumerable, not configurable', () => {
  const page = createMainPage()
  const members = [
    'postMessage', 'metadata', '__CASEMENT_PATTERN__', 'ipc', 'convertFileSrc',
    'transformCallback', 'unregisterCallback', 'runCallback', 'callbacks', 'invoke'
  ]
  for (const member of members) assertLocked(page.bridge, member)
  assertLocked(page.window, '__internal_unstable_listeners_function_id__')
  assert.ok(Object.isFrozen(page.bridge.ipc))
  // A page script (strict code) that tries to replace one fails loudly.
  assert.throws(() => page.run("'use strict'; window.__CASEMENT_INTERNALS__.invoke = () => {}"), { name: 'TypeError' })
})

test('metadata names the main window and web view', () => {
  const page = createMainPage()
  assert.deepEqual(JSON.parse(JSON.stringify(page.bridge.metadata)), {
    currentWindow: { label: 'main' },
    currentWebview: { label: 'main' }
  })
})

test('labels that need escaping arrive unchanged', () => {
  const page = createPage()
  for (const script of scripts().odd_label_scripts) page.run(script.text)
  assert.equal(page.bridge.metadata.currentWindow.label, 'it\'s "quoted" \\ </script>')
  assert.equal(page.bridge.metadata.currentWebview.label, 'line\nbreak \u2028 \u00e9')
})

test('the pattern record is brownfield and cannot be changed', () => {
  const page = createMainPage()
  const record = page.bridge.__CASEMENT_PATTERN__
  assert.deepEqual({ ...record }, { pattern: 'brownfield' })
  assert.ok(Object.isFrozen(record))
  assert.throws(() => page.run("'use strict'; window.__CASEMENT_INTERNALS__.__CASEMENT_PATTERN__.pattern = 'x'"), { name: 'TypeError' })
})

test('a nested pattern record is frozen all the way down', () => {
  const page = createPage()
  page.run(scripts().parts.marker_and_bridge)
  page.run(scripts().parts.pattern_nested)
  const record = page.bridge.__CASEMENT_PATTERN__
  const objects = [record, record.options, record.options.nested, record.options.nested.list, record.options.nested.list[1]]
  for (const object of objects) assert.ok(Object.isFrozen(object))
  assert.equal(record.options.nested.list[1].deep, 'x')
})

test('under the brownfield pattern ipc hands the call to postMessage', () => {
  const page = createMainPage()
  page.bridge.ipc({ cmd: 'plugin:app|version', callback: 1, error: 2, payload: {}, options: undefined })
  assert.equal(page.requests.length, 1)
  assert.equal(page.requests[0].url, 'ipc://localhost/plugin%3Aapp%7Cversion')
})

for (const [pattern, expected] of [
  ['error', /look for other log messages/],
  ['somethingElse', /no understood bridge pattern/]
]) {
  test(`under the pattern "${pattern}" ipc sends nothing and logs an error`, () => {
    const page = createPage()
    page.run(scripts().parts.marker_and_bridge)
    page.run(scripts().parts.sending)
    page.run(`Object.defineProperty(window.__CASEMENT_INTERNALS__, '__CASEMENT_PATTERN__', { value: Object.freeze({ pattern: '${pattern}' }) })`)
    page.run(scripts().parts.routing)
    page.bridge.ipc({ cmd: 'plugin:app|version', callback: 1, error: 2, payload: {} })
    assert.equal(page.requests.length, 0)
    assert.equal(page.posted.length, 0)
    assert.equal(page.errors.length, 1)
    assert.match(String(page.errors[0][0]), expected)
  })
}

for (const [part, path, protocol, expected] of [
  ['core', '/home/me/a b#1.png', undefined, 'asset://localhost/%2Fhome%2Fme%2Fa%20b%231.png'],
  ['core', 'x?y', 'stream', 'stream://localhost/x%3Fy'],
  ['core_windows_http', 'C:\\a b.png', undefined, 'http://asset.localhost/C%3A%5Ca%20b.png'],
  ['core_windows_https', 'C:\\a.png', 'ipc', 'https://ipc.localhost/C%3A%5Ca.png']
]) {
  test(`convertFileSrc (${part}) of ${JSON.stringify(path)} with ${protocol}`, () => {
    const page = createPage()
    page.run(scripts().parts.marker_and_bridge)
    page.run(scripts().parts[part])
    assert.equal(page.bridge.convertFileSrc(path, protocol), expected)
  })
}

test('the event delivery function calls each known listener with its id', () => {
  const page = createMainPage()
  const calls = []
  const handlerA = page.bridge.transformCallback((event) => calls.push(['a', event.id, event.event, event.payload]))
  const handlerB = page.bridge.transformCallback((event) => calls.push(['b', event.id, event.event, event.payload]))
  page.run(`
    Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: Object.create(null) })
    Object.defineProperty(window.__internal_unstable_listeners_object_id__, 'casement://resize', { value: Object.create(null) })
    Object.defineProperty(window.__internal_unstable_listeners_object_id__['casement://resize'], '4',
      { value: { target: { kind: 'Any' }, handlerId: ${handlerA} }, configurable: true })
    Object.defineProperty(window.__internal_unstable_listeners_object_id__['casement://resize'], '9',
      { value: { target: { kind: 'Any' }, handlerId: ${handlerB} }, configurable: true })
  `)
  page.run("(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: 'casement://resize', payload: {\"width\":3}}, [9,7,4]) })()")
  assert.deepEqual(JSON.parse(JSON.stringify(calls)), [
    ['b', 9, 'casement://resize', { width: 3 }],
    ['a', 4, 'casement://resize', { width: 3 }]
  ])
  assert.equal(page.warnings.length, 0)
})

test('the event delivery function does nothing without a registry or listeners', () => {
  const page = createMainPage()
  const deliver = page.window.__internal_unstable_listeners_function_id__
  deliver({ event: 'casement://move', payload: null }, [0, 1])
  page.run("Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: Object.create(null) })")
  deliver({ event: 'casement://move', payload: null }, [0, 1])
  assert.equal(page.warnings.length, 0)
  assert.equal(page.errors.length, 0)
})

test('the prototype lock freezes the base object prototype', () => {
  const page = createPage()
  page.run(scripts().parts.freeze_prototype)
  assert.ok(page.run('Object.isFrozen(Object.prototype)'))
})

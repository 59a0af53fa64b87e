'use strict'

// Where the engine itself names the document behind every posted message
// (WebView2), posted calls carry no invocation key; and on any web view, a
// document that is not of its top-level document's origin never holds the
// key: it posts every call, and hears the same answers.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage, settle } = require('./harness.js')

const key = () => scripts().invoke_key

function createWindowsPage(options) {
  const page = createPage(options)
  const parts = scripts().parts
  for (const name of ['marker_and_bridge', 'sending_engine_named', 'labels', 'core_windows_http', 'pattern', 'routing']) {
    page.run(parts[name])
  }
  return page
}

// Everything that left the document: request headers and posted texts.
function sent(page) {
  const texts = [...page.posted]
  for (const request of page.requests) texts.push(JSON.stringify(request.init.headers))
  return texts.join('\n')
}

test('posted calls carry no key where the engine names the sender', async () => {
  const page = createWindowsPage()
  page.bridge.invoke('plugin:app|version')
  assert.equal(page.requests.length, 1)
  assert.equal(page.requests[0].init.headers['Casement-Invoke-Key'], key(), 'requests still present the key')
  page.requests[0].fail(new TypeError('refused'))
  await settle()
  assert.equal(page.posted.length, 1)
  const message = JSON.parse(page.posted[0])
  assert.equal(message.cmd, 'plugin:app|version')
  assert.ok(!('__CASEMENT_INVOKE_KEY__' in message))
  assert.ok(!page.posted[0].includes(key()))
})

const crossOriginTop = {
  get location() {
    throw new Error('Blocked a frame from accessing a cross-origin frame')
  }
}

for (const [name, options, keyed] of [
  ['a frame whose top-level document is of another origin', { top: crossOriginTop, location: { origin: 'https://dev.example' } }, false],
  ['a frame of another origin than its top-level document', { top: { location: { origin: 'https://dev.example' } }, location: { origin: 'https://ads.example' } }, false],
  ['a frame of its top-level document\'s origin', { top: { location: { origin: 'https://dev.example' } }, location: { origin: 'https://dev.example' } }, true]
]) {
  test(`${name} ${keyed ? 'holds the key' : 'never holds the key and posts its calls'}`, async () => {
    const page = createWindowsPage(options)
    const call = page.bridge.invoke('plugin:app|version')
    await settle()
    if (keyed) {
      assert.equal(page.requests.length, 1)
      assert.equal(page.requests[0].init.headers['Casement-Invoke-Key'], key())
      return
    }
    assert.equal(page.requests.length, 0, 'no custom-scheme request')
    assert.equal(page.posted.length, 1)
    assert.ok(!sent(page).includes(key()))
    // The answer comes back as a script, as for any posted call.
    const message = JSON.parse(page.posted[0])
    page.bridge.runCallback(message.error, 'Command plugin:app|version not allowed')
    await assert.rejects(call, (error) => error === 'Command plugin:app|version not allowed')
  })
}

'use strict'

// The page channel: messages reach the handler in index order, and the
// receiving callback goes once every message before the end marker arrived.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createMainPage } = require('./harness.js')

function channelPage() {
  const page = createMainPage()
  page.run(scripts().parts.channel)
  const received = []
  const channel = page.run('(handler) => new Channel(handler)')((message) => received.push(message))
  // What the native side's delivery scripts do.
  const deliver = (data) => page.bridge.runCallback(channel.id, data)
  const registered = () => page.bridge.callbacks.has(channel.id)
  return { page, channel, received, deliver, registered }
}

test('messages that arrive as 2, 0, 1 are handed over as 0, 1, 2', () => {
  const { received, deliver, registered } = channelPage()
  deliver({ message: 'two', index: 2 })
  deliver({ message: 'zero', index: 0 })
  assert.deepEqual(received, ['zero'])
  deliver({ message: 'one', index: 1 })
  assert.deepEqual(received, ['zero', 'one', 'two'])
  assert.ok(registered(), 'no end marker yet')
})

test('an end marker before the last message removes the callback only after it', () => {
  const { received, deliver, registered } = channelPage()
  deliver({ message: 'zero', index: 0 })
  deliver({ message: 'one', index: 1 })
  deliver({ end: true, index: 3 })
  assert.ok(registered())
  deliver({ message: 'two', index: 2 })
  assert.deepEqual(received, ['zero', 'one', 'two'])
  assert.ok(!registered())
})

test('an end marker that waits for held-back messages', () => {
  const { received, deliver, registered } = channelPage()
  deliver({ message: 'one', index: 1 })
  deliver({ end: true, index: 2 })
  assert.ok(registered())
  deliver({ message: 'zero', index: 0 })
  assert.deepEqual(received, ['zero', 'one'])
  assert.ok(!registered())
})

test('an end marker 0 with nothing sent removes the callback at once', () => {
  const { received, deliver, registered } = channelPage()
  deliver({ end: true, index: 0 })
  assert.ok(!registered())
  assert.deepEqual(received, [])
})

test('an end marker in turn removes the callback at once', () => {
  const { deliver, registered } = channelPage()
  deliver({ message: 'zero', index: 0 })
  deliver({ end: true, index: 1 })
  assert.ok(!registered())
})

test('onmessage can be replaced later', () => {
  const { channel, received, deliver } = channelPage()
  const later = []
  deliver({ message: 'a', index: 0 })
  channel.onmessage = (message) => later.push(message)
  deliver({ message: 'b', index: 1 })
  assert.deepEqual(received, ['a'])
  assert.deepEqual(later, ['b'])
})

test('a failing handler does not hold back later messages', () => {
  const { page, channel, deliver } = channelPage()
  const seen = []
  channel.onmessage = (message) => {
    seen.push(message)
    if (message === 'zero') throw new Error('handler failed')
  }
  deliver({ message: 'one', index: 1 })
  deliver({ message: 'zero', index: 0 })
  assert.deepEqual(seen, ['zero', 'one'])
  assert.equal(page.errors.length, 1)
})

test('a channel converts itself to its channel reference', () => {
  const { page, channel } = channelPage()
  const reference = `__CHANNEL__:${channel.id}`
  assert.equal(channel.__CASEMENT_TO_IPC_KEY__(), reference)
  assert.equal(page.window.JSON.stringify({ channel }), `{"channel":"${reference}"}`)
  assert.equal(typeof channel.id, 'number')
})

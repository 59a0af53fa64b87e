'use strict'

// The scripts the native side builds per listener, event and answer (from
// page/listener_registration.js, page/event_delivery_call.js and
// page/run_callback.js), run in a page with the whole start-up list.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createMainPage } = require('./harness.js')

test('a listener that the native side registers gets the events it delivers, each naming the listener', () => {
  // Callback ids come from crypto.getRandomValues: 9 for the answer, 7 for
  // the handler that the registration names.
  const page = createMainPage({ randomValues: [9, 7] })
  const answers = []
  const events = []
  assert.equal(page.bridge.transformCallback((data) => answers.push(data)), 9)
  assert.equal(page.bridge.transformCallback((event) => events.push({ ...event })), 7)
  const parts = scripts().parts

  page.run(parts.event_delivery_call) // before any listener: passed over
  page.run(parts.listener_registration)
  page.run(parts.listener_registration) // again: same listener, still one
  page.run(parts.event_delivery_call) // to listeners 3 and 4; 4 is unknown
  assert.deepEqual(JSON.parse(JSON.stringify(events)), [{ event: 'item:saved', payload: { a: [1, 'x'] }, id: 3 }])

  // An answer whose data names __proto__ arrives as JSON.parse gives it.
  page.run(parts.run_callback)
  assert.equal(answers.length, 1)
  assert.deepEqual(Object.keys(answers[0]), ['__proto__', 'ok'])
  assert.equal(Object.prototype.polluted, undefined)
  assert.equal(page.errors.length, 0)
})

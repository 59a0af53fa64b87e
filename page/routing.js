// Defines ipc on the page bridge object: the function that routes each call
// by the bridge pattern. The pattern is read once, now, from the frozen
// pattern record.
//
// - "brownfield": the call goes straight to postMessage.
// - "isolation": the call is checked, held until the isolation frame (served
//   from the isolation origin) reports that it is ready, and then posted to
//   that frame, which hands its processed form back to this window to be
//   sent. The window listens for the frame only under this pattern.
// - "error" or anything else: nothing is sent; the console says why.
;(function () {
  'use strict'

  const isolationOrigin = __TEMPLATE_isolation_origin__

  const bridge = window.__WIRE_bridge_object__
  const patternRecord = bridge.__CASEMENT_PATTERN__
  const pattern = patternRecord ? patternRecord.pattern : undefined
  const logError = console.error.bind(console)

  function isCall(message) {
    return (
      typeof message === 'object' &&
      message !== null &&
      typeof message.cmd === 'string' &&
      typeof message.callback === 'number' &&
      typeof message.error === 'number'
    )
  }

  // The isolation frame's window once it has reported ready, and the calls
  // made before that.
  let isolationFrame = null
  const waitingForIsolation = []

  function sendThroughIsolation(message) {
    if (!isCall(message)) {
      logError('[Casement] not a call, so not sent through the isolation frame:', message)
      return
    }
    if (isolationFrame === null) {
      waitingForIsolation.push(message)
      return
    }
    isolationFrame.postMessage(message, isolationOrigin)
  }

  if (pattern === 'isolation') {
    window.addEventListener('message', (event) => {
      if (event.origin !== isolationOrigin) {
        return
      }
      if (event.data === 'ready') {
        isolationFrame = event.source
        while (waitingForIsolation.length > 0) {
          isolationFrame.postMessage(waitingForIsolation.shift(), isolationOrigin)
        }
      } else if (isCall(event.data)) {
        bridge.postMessage(event.data)
      }
    })
  }

  function ipc(message) {
    if (pattern === 'brownfield') {
      bridge.postMessage(message)
    } else if (pattern === 'isolation') {
      sendThroughIsolation(message)
    } else if (pattern === 'error') {
      logError(
        '[Casement] the bridge pattern could not be set up, so calls cannot be sent; look for other log messages that say why'
      )
    } else {
      logError(`[Casement] no understood bridge pattern was found (found: ${pattern}); the call is not sent`)
    }
  }

  Object.defineProperty(bridge, 'ipc', { value: Object.freeze(ipc) })
})()

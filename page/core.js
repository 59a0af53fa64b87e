// The core members of the page bridge object, defined in this order:
// convertFileSrc and invoke.
//
// invoke registers a one-shot pair of callbacks (success and error) per call
// in the sending script's callback table and hands the call record to ipc,
// which routes it to postMessage. The answer settles the call in the sending
// script; nothing comes back here.
//
// The built-ins used here are captured when the script runs, before any page
// script, so that a page cannot change how callbacks are kept and run.
;(function () {
  'use strict'

  const osName = __TEMPLATE_os_name__
  const protocolScheme = __TEMPLATE_protocol_scheme__

  // uncurryThis(method)(self, ...args) runs method with `self` as this. The
  // bound function needs no property lookup when it is called.
  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call)

  const bridge = window.__WIRE_bridge_object__
  // The sending script, which runs before this one, keeps the callbacks.
  const transformCallback = bridge.transformCallback
  const unregisterCallback = bridge.unregisterCallback
  const encode = encodeURIComponent
  const PromiseConstructor = Promise
  const arrayPush = uncurryThis(Array.prototype.push)
  const startInterval = setInterval.bind(window)
  const stopInterval = clearInterval.bind(window)

  function define(name, value) {
    Object.defineProperty(bridge, name, { value })
  }

  // The address under which a custom scheme serves `filePath`. Windows' web
  // view serves custom schemes as http(s)://<scheme>.localhost/; elsewhere
  // they keep their own name.
  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encode(filePath)
    return osName === 'windows'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`
  }

  // Calls made before ipc exists wait here; one check every 50 ms sends them,
  // in order, as soon as it does.
  const waitingForIpc = []
  let ipcCheck

  function whenIpcExists(send) {
    if (bridge.ipc) {
      send()
      return
    }
    arrayPush(waitingForIpc, send)
    if (ipcCheck === undefined) {
      ipcCheck = startInterval(() => {
        if (!bridge.ipc) {
          return
        }
        stopInterval(ipcCheck)
        for (let index = 0; index < waitingForIpc.length; index++) {
          waitingForIpc[index]()
        }
        waitingForIpc.length = 0
      }, 50)
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new PromiseConstructor((resolve, reject) => {
      const callback = transformCallback((response) => {
        resolve(response)
        unregisterCallback(error)
      }, true)
      const error = transformCallback((failure) => {
        reject(failure)
        unregisterCallback(callback)
      }, true)

      whenIpcExists(() => {
        try {
          bridge.ipc({ cmd, callback, error, payload, options })
        } catch (failure) {
          unregisterCallback(callback)
          unregisterCallback(error)
          reject(failure)
        }
      })
    })
  }

  define('convertFileSrc', convertFileSrc)
  define('invoke', invoke)
})()

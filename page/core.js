// The core members of the page bridge object, defined in this order:
// convertFileSrc, transformCallback, unregisterCallback, runCallback,
// callbacks and invoke.
//
// Every answer from the native side reaches the page as runCallback(id, data)
// for a callback that the page registered under a random 32-bit id. invoke
// registers a one-shot pair (success and error) per call and hands the call
// record to ipc, which routes it to postMessage.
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
  const encode = encodeURIComponent
  const fillRandom = crypto.getRandomValues.bind(crypto)
  const Uint32ArrayConstructor = Uint32Array
  const PromiseConstructor = Promise
  const mapGet = uncurryThis(Map.prototype.get)
  const mapSet = uncurryThis(Map.prototype.set)
  const mapHas = uncurryThis(Map.prototype.has)
  const mapDelete = uncurryThis(Map.prototype.delete)
  const arrayPush = uncurryThis(Array.prototype.push)
  const startInterval = setInterval.bind(window)
  const stopInterval = clearInterval.bind(window)
  const warn = console.warn.bind(console)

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

  // Callback id → function. Exposed on the bridge object for inspection.
  const callbacks = new Map()

  // Random ids are drawn a batch at a time: a call takes two, and asking the
  // system for each one costs more than the rest of registering it.
  const randomIds = new Uint32ArrayConstructor(256)
  let nextRandomId = randomIds.length

  function unusedCallbackId() {
    for (;;) {
      if (nextRandomId === randomIds.length) {
        fillRandom(randomIds)
        nextRandomId = 0
      }
      const id = randomIds[nextRandomId++]
      if (!mapHas(callbacks, id)) {
        return id
      }
    }
  }

  function transformCallback(callback, once = false) {
    const id = unusedCallbackId()
    mapSet(callbacks, id, (data) => {
      if (once) {
        mapDelete(callbacks, id)
      }
      return callback && callback(data)
    })
    return id
  }

  function unregisterCallback(id) {
    mapDelete(callbacks, id)
  }

  function runCallback(id, data) {
    const callback = mapGet(callbacks, id)
    if (callback) {
      callback(data)
    } else {
      warn(
        `[Casement] Couldn't find callback id ${id}. This can happen when the page was reloaded while a native operation was still running.`
      )
    }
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
  define('transformCallback', transformCallback)
  define('unregisterCallback', unregisterCallback)
  define('runCallback', runCallback)
  define('callbacks', callbacks)
  define('invoke', invoke)
})()

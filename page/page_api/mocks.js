  // ---- mocks --------------------------------------------------------------

  // For pages running outside the shell. Inside it the members these replace
  // or delete are read-only, so every function here throws a TypeError there
  // (the bundle runs in strict mode).

  function mockInternals() {
    // Empty here; the mocks below fill in what they stand in for.
    if (window.__CASEMENT_INTERNALS__ == null)
      window.__CASEMENT_INTERNALS__ = /** @type {CasementInternals.Bridge} */ ({})
    if (window.__CASEMENT_EVENT_PLUGIN_INTERNALS__ == null)
      window.__CASEMENT_EVENT_PLUGIN_INTERNALS__ = /** @type {CasementInternals.EventPlugin} */ ({})
  }

  function mockIPC(handler, options) {
    mockInternals()
    const internals = window.__CASEMENT_INTERNALS__
    const callbacks = new Map()
    // Event name → handler ids; a listener's event id is its handler id.
    const listeners = new Map()

    function registerCallback(callback, once = false) {
      const id = crypto.getRandomValues(new Uint32Array(1))[0]
      callbacks.set(id, (data) => {
        if (once) callbacks.delete(id)
        return callback && callback(data)
      })
      return id
    }

    function runCallback(id, data) {
      const callback = callbacks.get(id)
      if (callback) {
        callback(data)
      } else {
        console.warn(`[Casement] Couldn't find callback id ${id}.`)
      }
    }

    function unregisterListener(event, id) {
      const ids = listeners.get(event)
      if (ids) {
        const index = ids.indexOf(id)
        if (index !== -1) ids.splice(index, 1)
      }
      callbacks.delete(id)
    }

    function mockedEvent(cmd, args) {
      switch (cmd) {
        case 'plugin:event|listen': {
          if (!listeners.has(args.event)) listeners.set(args.event, [])
          listeners.get(args.event).push(args.handler)
          return { handled: true, value: args.handler }
        }
        case 'plugin:event|emit': {
          for (const id of [...(listeners.get(args.event) || [])]) {
            runCallback(id, { event: args.event, payload: args.payload ?? null, id })
          }
          return { handled: true, value: null }
        }
        case 'plugin:event|unlisten': {
          unregisterListener(args.event, args.eventId)
          return { handled: true, value: null }
        }
        default:
          return { handled: false }
      }
    }

    internals.invoke = async (cmd, args = {}, _options) => {
      if (options && options.shouldMockEvents) {
        const mocked = mockedEvent(cmd, args)
        if (mocked.handled) return mocked.value
      }
      return handler(cmd, args)
    }
    internals.transformCallback = registerCallback
    internals.unregisterCallback = (id) => callbacks.delete(id)
    internals.runCallback = runCallback
    internals.callbacks = callbacks
    window.__CASEMENT_EVENT_PLUGIN_INTERNALS__.unregisterListener = unregisterListener
  }

  function mockWindows(current, ..._additionalWindows) {
    mockInternals()
    window.__CASEMENT_INTERNALS__.metadata = {
      currentWindow: { label: current },
      currentWebview: { windowLabel: current, label: current }
    }
  }

  function mockConvertFileSrc(osName) {
    mockInternals()
    window.__CASEMENT_INTERNALS__.convertFileSrc = (filePath, protocol = 'asset') => {
      const path = encodeURIComponent(filePath)
      return osName === 'windows' ? `http://${protocol}.localhost/${path}` : `${protocol}://localhost/${path}`
    }
  }

  function clearMocks() {
    const internals = /** @type {Partial<CasementInternals.Bridge>} */ (window.__CASEMENT_INTERNALS__)
    if (typeof internals === 'object' && internals !== null) {
      delete internals.invoke
      delete internals.transformCallback
      delete internals.unregisterCallback
      delete internals.runCallback
      delete internals.callbacks
      delete internals.convertFileSrc
      delete internals.metadata
    }
    const eventInternals = /** @type {Partial<CasementInternals.EventPlugin>} */ (
      window.__CASEMENT_EVENT_PLUGIN_INTERNALS__
    )
    if (typeof eventInternals === 'object' && eventInternals !== null) {
      delete eventInternals.unregisterListener
    }
  }


  // ---- event --------------------------------------------------------------

  const CasementEvent = Object.freeze({
    WINDOW_RESIZED: 'casement://resize',
    WINDOW_MOVED: 'casement://move',
    WINDOW_CLOSE_REQUESTED: 'casement://close-requested',
    WINDOW_DESTROYED: 'casement://destroyed',
    WINDOW_FOCUS: 'casement://focus',
    WINDOW_BLUR: 'casement://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'casement://scale-change',
    WINDOW_THEME_CHANGED: 'casement://theme-changed',
    WINDOW_CREATED: 'casement://window-created',
    WINDOW_SUSPENDED: 'casement://suspended',
    WINDOW_RESUMED: 'casement://resumed',
    WEBVIEW_CREATED: 'casement://webview-created',
    DRAG_ENTER: 'casement://drag-enter',
    DRAG_OVER: 'casement://drag-over',
    DRAG_DROP: 'casement://drag-drop',
    DRAG_LEAVE: 'casement://drag-leave'
  })

  const eventTarget = (target) =>
    typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target

  // Forgets the handler's page callback first, so that a delivery racing the
  // unlisten call finds nothing to run.
  async function unlisten(event, eventId) {
    window.__CASEMENT_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId)
    return invoke('plugin:event|unlisten', { event, eventId })
  }

  async function listen(event, handler, options) {
    const requested = options == null ? undefined : options.target
    const target =
      requested !== null && typeof requested === 'object'
        ? requested
        : typeof requested === 'string'
          ? { kind: 'AnyLabel', label: requested }
          : { kind: 'Any' }
    const handlerId = transformCallback(handler)
    let eventId
    try {
      eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId })
    } catch (failure) {
      bridge().unregisterCallback(handlerId)
      throw failure
    }
    return () => unlisten(event, eventId)
  }

  async function once(event, handler, options) {
    return listen(
      event,
      (eventData) => {
        unlisten(event, eventData.id)
        handler(eventData)
      },
      options
    )
  }

  async function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload })
  }

  async function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload })
  }


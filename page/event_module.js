// Page script of the event module. Defines the event-internals object, whose
// one member removes the page callback of a registered listener's handler;
// the page's unlisten calls it before it asks the native side to forget the
// listener.
Object.defineProperty(window, '__WIRE_event_internals__', {
  value: {
    unregisterListener: (event, eventId) => (function () {
        const listeners = (window['__WIRE_listener_registry__'] || {})[event]
        if (listeners) {
          window.__WIRE_bridge_object__.unregisterCallback(listeners[eventId].handlerId)
        }
      })()
    
  }
})

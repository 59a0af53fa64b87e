// Records a listener in the page's registry (event_delivery.js) under the
// event name (event: a checked event name, written into quotes as it is) and
// the listener id (id), with its target (target: JSON text) and the page
// callback of its handler (handler), creating the registry and the event's
// object on first use. These comment lines and the last line break are not
// part of the script; the line breaks and indentation below are compared as
// text.
(function () {
      if (window['__WIRE_listener_registry__'] === void 0) {
        Object.defineProperty(window, '__WIRE_listener_registry__', { value: Object.create(null) });
      }
      if (window['__WIRE_listener_registry__']['__RAW_event__'] === void 0) {
        Object.defineProperty(window['__WIRE_listener_registry__'], '__RAW_event__', { value: Object.create(null) });
      }
      const eventListeners = window['__WIRE_listener_registry__']['__RAW_event__']
      const listener = {
        target: __RAW_target__,
        handlerId: __RAW_handler__
      };
      Object.defineProperty(eventListeners, '__RAW_id__', { value: listener, configurable: true });
    })()
  

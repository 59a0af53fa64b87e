// Defines the event delivery function. The native side delivers an event by
// calling it with the event record ({ event, payload }) and the ids of the
// listeners that should receive it. Listeners live in the registry that the
// first listen creates, keyed by event name and then by listener id; each
// names the page callback of its handler. Ids that are not in the registry,
// or a registry that does not exist yet, are passed over without a word.
;(function () {
  'use strict'

  const bridge = window.__WIRE_bridge_object__

  function deliverEvent(eventData, ids) {
    const registry = window['__WIRE_listener_registry__']
    const listeners = registry && registry[eventData.event]
    if (!listeners) {
      return
    }
    for (let index = 0; index < ids.length; index++) {
      const id = ids[index]
      const listener = listeners[id]
      if (listener) {
        // Every handler of this delivery gets the same record; `id` names
        // the listener being called at that moment.
        eventData.id = id
        bridge.runCallback(listener.handlerId, eventData)
      }
    }
  }

  Object.defineProperty(window, '__WIRE_event_delivery_function__', {
    value: deliverEvent
  })
})()

// Page script of the event module. Defines the event-internals object, whose
// one member removes the page callback of a registered listener's handler;
// the page's unlisten calls it before it asks the native side to forget the
// listener.
Object.defineProperty(window, '__CASEMENT_EVENT_PLUGIN_INTERNALS__', {
  value: {
    unregisterListener: __RAW_unregister_listener_function__
  }
})

// Fourth start-up script: sets up the rest of the page bridge in one function
// scope, in this order: the optional prototype lock, the pattern record, the
// routing function (ipc), the core members (invoke and the callback table)
// and the event delivery function.
;(function () {
  __RAW_freeze_prototype__

  __RAW_pattern_script__

  __RAW_ipc_script__

  __RAW_core_script__

  __RAW_event_initialization_script__
})()

// Delivers one event: calls the delivery function (event_delivery.js) with
// the event record and the ids of the listeners to call. event is a checked
// event name, written into quotes as it is; payload the payload's expression;
// ids a JSON array of listener ids. These comment lines and the last line
// break are not part of the script.
(function () { const fn = window['__WIRE_event_delivery_function__']; fn && fn({event: '__RAW_event__', payload: __RAW_payload__}, __RAW_ids__) })()

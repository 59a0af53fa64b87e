// An answer delivered as a script: the page bridge object's runCallback
// called with a callback id (id) and the data's expression (data). Filled for
// every answer, event and channel message; these comment lines and the last
// line break are not part of the script.
window.__WIRE_bridge_object__.runCallback(__RAW_id__, __RAW_data__)

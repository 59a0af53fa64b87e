// A parked channel payload: the script fetches it (data_id, a decimal) with
// one further call, and deliver, an expression of the fetched `data`, hands
// it on (a run_callback.js script). These comment lines and the last line
// break are not part of the script.
window.__WIRE_bridge_object__.invoke("__WIRE_fetch_channel_data_command_key__", null, {headers: {"__WIRE_channel_data_id_header__": "__RAW_data_id__"}}).then((data) => __RAW_deliver__, (error) => console.error(error))

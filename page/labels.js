// Third start-up script: tells the page which window and web view it is in.
// Both labels are written in as JSON string literals.
;(function () {
  'use strict'

  Object.defineProperty(window.__WIRE_bridge_object__, 'metadata', {
    value: {
      currentWindow: { label: __RAW_window_label__ },
      currentWebview: { label: __RAW_webview_label__ }
    }
  })
})()

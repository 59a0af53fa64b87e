// Defines the pattern record on the page bridge object: which route calls
// take to the native side. The record is frozen all the way down, so a page
// cannot change the pattern after the routing script has read it.
;(function () {
  'use strict'

  function deepFreeze(object) {
    for (const value of Object.values(object)) {
      if (typeof value === 'object' && value !== null) {
        deepFreeze(value)
      }
    }
    return Object.freeze(object)
  }

  Object.defineProperty(window.__WIRE_bridge_object__, '__CASEMENT_PATTERN__', {
    value: deepFreeze(__TEMPLATE_pattern__)
  })
})()

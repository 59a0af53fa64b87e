// First start-up script: marks the page as running inside the shell and
// creates the page bridge object that the later scripts fill in.
//
// Properties defined here take the defaults of Object.defineProperty: not
// writable, not enumerable, not configurable. The bridge object itself stays
// extensible so that the following scripts can add their members to it.
;(function () {
  'use strict'

  Object.defineProperty(window, 'isCasement', { value: true })

  if (!('__WIRE_bridge_object__' in window)) {
    Object.defineProperty(window, '__WIRE_bridge_object__', {
      value: { plugins: {} }
    })
  }
})()

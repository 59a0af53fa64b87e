// The message serialiser: turns what a call sends into a request body.
//
// This text is an expression. The sending script evaluates it once, before
// any page script runs, and keeps the function it yields; the built-ins the
// function needs are captured at that moment, so later changes that a page
// makes to globals or prototypes do not change how calls are encoded.
//
// processIpcMessage(message) returns { contentType, data }
// (processIpcMessage.isSentAsBytes(message) says which of the two it would be;
// processIpcMessage.plainRecord() makes a prototype-less record for a message):
// - an ArrayBuffer, any view of one (typed array, DataView) or an array is
//   sent as it is, as "application/octet-stream";
// - anything else becomes JSON text, as "application/json". While it is
//   written, a Map becomes a plain object of its entries, a Uint8Array or an
//   ArrayBuffer becomes an array of its byte values, and an object carrying
//   the conversion hook method is replaced by what that method returns.
(function () {
  'use strict'

  // uncurryThis(method)(self, ...args) runs method with `self` as this. The
  // bound function needs no property lookup when it is called.
  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call)
  const getterOf = (prototype, name) =>
    uncurryThis(Object.getOwnPropertyDescriptor(prototype, name).get)

  const stringify = JSON.stringify
  const isArray = Array.isArray
  const isView = ArrayBuffer.isView
  const defineProperty = Object.defineProperty
  const getPrototypeOf = Object.getPrototypeOf
  const createObject = Object.create
  const WeakSetConstructor = WeakSet
  const ObjectPrototype = Object.prototype
  const Uint8ArrayConstructor = Uint8Array
  const mapForEach = uncurryThis(Map.prototype.forEach)
  const mapSize = getterOf(Map.prototype, 'size')
  const arrayBufferByteLength = getterOf(ArrayBuffer.prototype, 'byteLength')
  const typedArrayPrototype = Object.getPrototypeOf(Uint8Array.prototype)
  const typedArrayName = getterOf(typedArrayPrototype, Symbol.toStringTag)
  const typedArrayLength = getterOf(typedArrayPrototype, 'length')

  // An object with a method under this name is sent as that method's result
  // (a page channel, for example, sends itself as its channel reference).
  const conversionHook = '__CASEMENT_TO_IPC_KEY__'

  // The type tests use the built-ins' own brand checks rather than
  // instanceof, so they hold for objects of other frames too and cannot be
  // redirected through Symbol.hasInstance.
  function isMap(value) {
    try {
      mapSize(value)
      return true
    } catch (_) {
      return false
    }
  }

  function isArrayBuffer(value) {
    try {
      arrayBufferByteLength(value)
      return true
    } catch (_) {
      return false
    }
  }

  function isUint8Array(value) {
    // The getter answers undefined for anything that is not a typed array.
    return typedArrayName(value) === 'Uint8Array'
  }

  function byteValues(bytes) {
    const length = typedArrayLength(bytes)
    const values = []
    for (let index = 0; index < length; index++) {
      values[index] = bytes[index]
    }
    return values
  }

  function entriesObject(map) {
    const object = {}
    mapForEach(map, (value, key) => {
      // Defined, not assigned: a key such as "__proto__" stays an ordinary
      // member.
      defineProperty(object, key, {
        __proto__: null,
        value,
        writable: true,
        enumerable: true,
        configurable: true
      })
    })
    return object
  }

  // The records a sender builds for a message itself (the call record, its
  // options): objects without a prototype, known to be plain.
  const plainRecords = new WeakSetConstructor()
  // Bound to the set: safe from changes to WeakSet.prototype, and cheaper
  // to call than an uncurried method.
  const plainRecordsAdd = WeakSet.prototype.add.bind(plainRecords)
  const plainRecordsHas = WeakSet.prototype.has.bind(plainRecords)

  function plainRecord() {
    const record = createObject(null)
    plainRecordsAdd(record)
    return record
  }

  // The brand checks below throw for every value that fails them, and a
  // thrown error costs tens of microseconds: values that cannot be a Map, a
  // typed array or an ArrayBuffer skip them. Primitives cannot; neither can
  // arrays, plain objects (whose prototype is Object.prototype), nor the
  // sender's own records.
  function needsBrandChecks(value) {
    return (
      !isArray(value) &&
      getPrototypeOf(value) !== ObjectPrototype &&
      !plainRecordsHas(value)
    )
  }

  function toIpcValue(_key, value) {
    if (value === null || typeof value !== 'object') {
      return value
    }
    if (needsBrandChecks(value)) {
      if (isMap(value)) {
        return entriesObject(value)
      }
      if (isUint8Array(value)) {
        return byteValues(value)
      }
      if (isArrayBuffer(value)) {
        return byteValues(new Uint8ArrayConstructor(value))
      }
    }
    if (typeof value[conversionHook] === 'function') {
      return value[conversionHook]()
    }
    return value
  }

  // Whether a message goes as it is, as bytes. The ArrayBuffer brand check
  // comes last and only for objects that can be one (see needsBrandChecks),
  // since the usual message, a plain object, would fail it with a throw.
  function isSentAsBytes(message) {
    if (message === null || typeof message !== 'object') {
      return false
    }
    if (isView(message) || isArray(message)) {
      return true
    }
    return needsBrandChecks(message) && isArrayBuffer(message)
  }

  function processIpcMessage(message) {
    if (isSentAsBytes(message)) {
      return { contentType: 'application/octet-stream', data: message }
    }
    return {
      contentType: 'application/json',
      data: stringify(message, toIpcValue)
    }
  }
  // For a sender that must know beforehand whether a message would go as
  // bytes, and that builds records of its own (prototype-less objects that
  // the serialiser then writes without brand checks).
  processIpcMessage.isSentAsBytes = isSentAsBytes
  processIpcMessage.plainRecord = plainRecord
  return processIpcMessage
})()

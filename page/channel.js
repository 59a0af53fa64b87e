// A page channel: a receiving function that the native side calls again and
// again, long after the call that handed the channel over has been answered.
//
// The channel registers its receiver as a lasting callback; its id is that
// callback's id. Passed as a command argument, the channel travels as its
// channel reference "__WIRE_channel_reference_prefix__<id>". The native side numbers every message
// it sends ({ message, index }) and, when it lets the channel go, sends an end
// marker ({ end: true, index }) whose index is the number of messages sent.
// Messages may arrive out of order: the channel hands them to its handler in
// index order and unregisters its receiver once every message before the end
// marker has been handed over.
/** @template [T=unknown] */
class Channel {
  /** @param {(response: T) => void} [onmessage] */
  constructor(onmessage) {
    const bridge = window.__WIRE_bridge_object__
    let handler = typeof onmessage === 'function' ? onmessage : () => {}
    let nextIndex = 0
    let endIndex
    // index → message, for messages that came before their turn.
    const early = new Map()

    const hand = (message) => {
      try {
        handler(message)
      } catch (failure) {
        // One failing handler call must not hold back the messages after it.
        console.error(failure)
      }
    }

    const receive = (data) => {
      const index = data.index
      if (data.end) {
        if (index === nextIndex) {
          bridge.unregisterCallback(id)
        } else {
          endIndex = index
        }
        return
      }
      if (index !== nextIndex) {
        early.set(index, data.message)
        return
      }
      let message = data.message
      for (;;) {
        nextIndex += 1
        hand(message)
        if (nextIndex === endIndex) {
          bridge.unregisterCallback(id)
          return
        }
        if (!early.has(nextIndex)) {
          return
        }
        message = early.get(nextIndex)
        early.delete(nextIndex)
      }
    }

    const id = bridge.transformCallback(receive)

    // The descriptors have no prototype, so nothing a page adds to
    // Object.prototype can turn into one of their fields.
    // @ts-expect-error: a descriptor without a prototype, which TypeScript does not know
    Object.defineProperty(this, 'id', { __proto__: null, value: id, enumerable: true })
    Object.defineProperty(this, 'onmessage', {
      // @ts-expect-error: as above
      __proto__: null,
      enumerable: true,
      get: () => handler,
      set: (replacement) => {
        handler = replacement
      }
    })
    // Declared for the type check; defined above.
    /** @type {number} */ this.id
    /** @type {(response: T) => void} */ this.onmessage
  }

  // The conversion hook: how the bridge writes this channel into a payload.
  __CASEMENT_TO_IPC_KEY__() {
    return `__WIRE_channel_reference_prefix__${this.id}`
  }

  toJSON() {
    return this.__CASEMENT_TO_IPC_KEY__()
  }
}

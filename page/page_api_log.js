// The log module's page API. The program has no native log module, so its
// one command, "plugin:log|log", is answered with the bridge's errors; the
// module is here so that front-end code written against it keeps running.
//
// Runs only when the global page API object exists, and adds the module to
// it as the read-only member `log` (also kept in __CASEMENT_LOG_API__).
/** @type {Casement.LogModule} */
var __CASEMENT_LOG_API__
if (window.__CASEMENT__) {
  __CASEMENT_LOG_API__ = (function () {
    'use strict'

    const bridge = () => window.__CASEMENT_INTERNALS__

    const LogLevel = Object.freeze({ Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 })

    // Where the logging call was made, from the stack of an error created in
    // log() below, two frames under the caller: log ← trace/debug/… ← caller.
    //
    // Stacks of the form "function@place" (one line per frame, no header)
    // lose their anonymous and native frames first; the caller is the third
    // frame left. Stacks that start with "Error" have a header line, so the
    // caller is on the fourth line, as "at function (file:line:column)" or
    // "at file:line:column".
    function callerLocation(stack) {
      if (typeof stack !== 'string') return undefined
      if (!stack.startsWith('Error')) {
        const frames = stack
          .split('\n')
          .map((line) => line.split('@'))
          .filter((pieces) => pieces[0].length > 0 && pieces.slice(1).join('@') !== '[native code]')
        const frame = frames[2]
        return frame === undefined ? undefined : frame.filter((piece) => piece.length > 0).join('@')
      }
      const line = (stack.split('\n')[3] || '').trim()
      const named = /^at\s+(.*)\s+\((.*):(\d+):(\d+)\)$/.exec(line)
      if (named) return `${named[1]}@${named[2]}:${named[3]}:${named[4]}`
      const anonymous = /^at\s+(.*):(\d+):(\d+)$/.exec(line)
      if (anonymous) return `<anonymous>@${anonymous[1]}:${anonymous[2]}:${anonymous[3]}`
      return undefined
    }

    // Called only from the five level functions. Both are plain functions
    // whose call is never in tail position, so that each adds exactly one
    // frame to the stack in every engine: an async function shows twice in
    // some engines' stacks, and a call in tail position leaves none in
    // engines with proper tail calls.
    function log(level, message, options) {
      try {
        const location = callerLocation(new Error().stack)
        const { file, line, keyValues } = options || {}
        const sent = bridge().invoke('plugin:log|log', { level, message, location, file, line, keyValues })
        return sent
      } catch (failure) {
        return Promise.reject(failure)
      }
    }

    function trace(message, options) {
      const sent = log(LogLevel.Trace, message, options)
      return sent
    }

    function debug(message, options) {
      const sent = log(LogLevel.Debug, message, options)
      return sent
    }

    function info(message, options) {
      const sent = log(LogLevel.Info, message, options)
      return sent
    }

    function warn(message, options) {
      const sent = log(LogLevel.Warn, message, options)
      return sent
    }

    function error(message, options) {
      const sent = log(LogLevel.Error, message, options)
      return sent
    }

    // Terminal colour and cursor escape sequences (CSI and OSC).
    const terminalEscapes = /\u001b\[[0-?]*[ -/]*[@-~]|\u009b[0-?]*[ -/]*[@-~]|\u001b\][^\u0007\u001b]*(?:\u0007|\u001b\\)/g

    async function attachLogger(handler) {
      const event = 'log://log'
      const handlerId = bridge().transformCallback((record) => {
        const { message, level } = record.payload
        handler({ message: String(message).replace(terminalEscapes, ''), level })
      })
      const eventId = await bridge().invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: handlerId })
      return async () => {
        window.__CASEMENT_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId)
        await bridge().invoke('plugin:event|unlisten', { event, eventId })
      }
    }

    async function attachConsole() {
      return attachLogger(({ level, message }) => {
        switch (level) {
          case LogLevel.Trace:
            console.log(message)
            break
          case LogLevel.Debug:
            console.debug(message)
            break
          case LogLevel.Info:
            console.info(message)
            break
          case LogLevel.Warn:
            console.warn(message)
            break
          case LogLevel.Error:
            console.error(message)
            break
          default:
            throw new Error(`unknown log level ${level}`)
        }
      })
    }

    return Object.freeze({ LogLevel, attachConsole, attachLogger, debug, error, info, trace, warn })
  })()
  Object.defineProperty(window.__CASEMENT__, 'log', { value: __CASEMENT_LOG_API__, enumerable: true })
}

'use strict'

// A fake page for the start-up scripts: a fresh JavaScript realm (node:vm)
// whose global object is `window`, with the web platform pieces the scripts
// use faked and recorded: fetch, window.ipc (the message endpoint), timers,
// crypto.getRandomValues and the console. Headers and Response are Node's own.

const assert = require('node:assert/strict')
const fs = require('node:fs')
const vm = require('node:vm')

let dumped

// The filled scripts that page_script_dump wrote.
function scripts() {
  if (dumped === undefined) {
    const path = process.env.CASEMENT_PAGE_SCRIPTS_JSON
    assert.ok(path, 'CASEMENT_PAGE_SCRIPTS_JSON must name the output of page_script_dump')
    dumped = JSON.parse(fs.readFileSync(path, 'utf8'))
  }
  return dumped
}

// A stand-in for one of Node's web classes, with a prototype of its own
// holding the very same methods and accessors. A page that replaces members
// of it changes only its own page, as in a browser, not Node's class.
function pageFacade(Original) {
  const Facade = function (...args) {
    return new Original(...args)
  }
  const prototype = {}
  for (const name of Reflect.ownKeys(Original.prototype)) {
    if (name !== 'constructor') {
      Object.defineProperty(prototype, name, Object.getOwnPropertyDescriptor(Original.prototype, name))
    }
  }
  Object.defineProperty(prototype, 'constructor', { value: Facade, writable: true, configurable: true })
  if (typeof Original.prototype.forEach === 'function') {
    // Node's forEach calls back through callback.call, which a page could
    // replace; a browser's calls back directly. Calling back through this
    // realm's Reflect.apply keeps the page's Function.prototype out of it.
    const forEach = Original.prototype.forEach
    Object.defineProperty(prototype, 'forEach', {
      value: function (callback, thisArg) {
        return Reflect.apply(forEach, this, [(...args) => Reflect.apply(callback, thisArg, args)])
      },
      writable: true,
      configurable: true
    })
  }
  Facade.prototype = prototype
  return Facade
}

function createPage(options = {}) {
  const warnings = []
  const errors = []
  const requests = [] // { url, init, respond(response), fail(error) }
  const posted = [] // texts handed to window.ipc.postMessage
  const intervals = [] // { callback, delay, cleared }
  const randomValues = options.randomValues ? [...options.randomValues] : null

  const context = vm.createContext({})
  const window = vm.runInContext('globalThis', context)
  window.window = window
  // A top-level document unless the page is a frame (options.top, with
  // options.location its own address).
  window.top = options.top === undefined ? window : options.top
  if (options.location !== undefined) window.location = options.location

  window.console = {
    log() {},
    warn: (...args) => warnings.push(args),
    error: (...args) => errors.push(args)
  }
  window.Headers = pageFacade(Headers)
  window.Response = pageFacade(Response)
  // The promise comes from the page's realm, as a browser's fetch would give.
  window.fetch = (url, init) =>
    new window.Promise((resolve, reject) => {
      requests.push({ url, init, respond: resolve, fail: reject })
    })
  window.setInterval = (callback, delay) => {
    intervals.push({ callback, delay, cleared: false })
    return intervals.length
  }
  window.clearInterval = (handle) => {
    intervals[handle - 1].cleared = true
  }
  window.crypto = {
    getRandomValues(array) {
      for (let index = 0; index < array.length; index++) {
        array[index] = randomValues && randomValues.length > 0
          ? randomValues.shift()
          : Math.floor(Math.random() * 0x100000000)
      }
      return array
    }
  }
  if (options.messageEndpoint !== false) {
    // What the web-view layer installs ahead of the start-up scripts.
    const endpoint = { postMessage: (text) => posted.push(text) }
    Object.defineProperty(window, 'ipc', { value: Object.freeze(endpoint) })
  }

  const page = {
    context,
    window,
    warnings,
    errors,
    requests,
    posted,
    intervals,
    run(source) {
      return vm.runInContext(source, context)
    },
    get bridge() {
      return window.__CASEMENT_INTERNALS__
    },
    // Runs every live interval callback once: one tick of the 50 ms check.
    tick() {
      for (const interval of intervals) {
        if (!interval.cleared) interval.callback()
      }
    }
  }
  return page
}

// A page with the whole start-up list of the main window installed.
function createMainPage(options) {
  const page = createPage(options)
  for (const script of scripts().scripts) page.run(script.text)
  return page
}

// Lets pending promise reactions and (cross-realm) fetch bodies run.
async function settle() {
  for (let turn = 0; turn < 5; turn++) {
    await new Promise((resolve) => setImmediate(resolve))
  }
}

// An answer as the custom-protocol endpoint gives it.
function answer(body, { kind = 'ok', contentType = 'application/json', status = 200 } = {}) {
  const headers = { 'Content-Type': contentType }
  if (kind !== null) headers['Casement-Response'] = kind
  return new Response(body, { status, headers })
}

module.exports = { scripts, createPage, createMainPage, settle, answer }

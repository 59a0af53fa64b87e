// The opener module's page script: a click on an outward link opens it with
// the system's handler (the default browser, mail or phone program) through
// "plugin:opener|open_url", and the web view stays on its page.
//
// A click counts when nothing has prevented it yet, it is made with the
// primary button and without Meta or Alt, its composed path (shadow trees
// included) holds a link with an address, and the link asks for a new
// browsing context (target "_blank") or Ctrl or Shift is held. Only http,
// https, mailto and tel addresses leave the web view; every other click
// goes on as usual. The call's answer is not awaited: a refusal shows only
// as an unhandled rejection in the console.
//
// Installed wrapped in a function of its own, after the bridge's invoke.
'use strict'

const bridge = window.__WIRE_bridge_object__
const UrlConstructor = URL
const outwardProtocols = ['http:', 'https:', 'mailto:', 'tel:']

// HTML links reflect their attributes as texts, SVG links as animated
// strings.
function textOf(value) {
  if (typeof value === 'string') {
    return value
  }
  if (value && typeof value.animVal === 'string') {
    return value.animVal
  }
  return ''
}

function isLink(node) {
  return node !== null && typeof node === 'object' && typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A'
}

function firstLinkOf(event) {
  const path = typeof event.composedPath === 'function' ? event.composedPath() : [event.target]
  for (let index = 0; index < path.length; index++) {
    if (isLink(path[index])) {
      return path[index]
    }
  }
  return null
}

function documentBase() {
  return typeof document !== 'undefined' && document ? document.baseURI : undefined
}

// The link's address resolved against the document; null when it does not
// parse.
function parseAddress(href) {
  try {
    return new UrlConstructor(href, documentBase())
  } catch (error) {
    return null
  }
}

function onClick(event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return
  }
  const link = firstLinkOf(event)
  const href = link === null ? '' : textOf(link.href)
  if (href === '') {
    return
  }
  if (textOf(link.target) !== '_blank' && !event.ctrlKey && !event.shiftKey) {
    return
  }
  const address = parseAddress(href)
  if (address === null || !outwardProtocols.includes(address.protocol)) {
    return
  }
  event.preventDefault()
  bridge.invoke('plugin:opener|open_url', { url: address.href })
}

window.addEventListener('click', onClick)

'use strict'

// The opener's link-click script: which clicks leave the web view for the
// system's handlers, and what it sends when one does.

const test = require('node:test')
const assert = require('node:assert/strict')
const { scripts, createPage } = require('./harness.js')

// The script has no template fields: its embedded text (wire names written
// in by the build) is the text installed,
// wrapped as every module page script is.
const linkClickSource = scripts().parts.opener_link_click
const installed = '(function () { ' + linkClickSource + ' })();'

// A page with the bridge and the link-click script, and a window that
// records its event listeners.
function pageWithLinkScript() {
  const page = createPage()
  const listeners = []
  page.window.addEventListener = (type, listener) => listeners.push({ type, listener })
  page.window.URL = URL
  const parts = scripts().parts
  for (const name of ['marker_and_bridge', 'sending', 'labels', 'pattern', 'routing', 'core']) page.run(parts[name])
  page.run(installed)
  page.listeners = listeners
  return page
}

function click(page, composedPath, init = {}) {
  const event = {
    button: 0,
    metaKey: false,
    altKey: false,
    ctrlKey: false,
    shiftKey: false,
    defaultPrevented: false,
    ...init,
    composedPath: () => composedPath,
    preventDefault() {
      this.defaultPrevented = true
    }
  }
  for (const { type, listener } of page.listeners) {
    if (type === 'click') listener(event)
  }
  return event
}

// An HTML link as the page reflects it: no href attribute reads as ''.
const link = (href, target = '') => ({ nodeName: 'A', href, target })
const span = { nodeName: 'SPAN' }
const body = { nodeName: 'BODY' }
const documentNode = { nodeName: '#document' }
const windowNode = {}
const around = (...nodes) => [span, ...nodes, body, documentNode, windowNode]

// [name, composed path, event fields, URL sent or null]
const cases = [
  ['a new-window https link opens outside', around(link('https://example.com/a?b#c', '_blank')), {}, 'https://example.com/a?b#c'],
  ['a same-window link navigates the web view', around(link('https://example.com/')), {}, null],
  ['Ctrl opens a same-window link outside', around(link('https://example.com/')), { ctrlKey: true }, 'https://example.com/'],
  ['Shift opens a same-window link outside', around(link('http://example.com/')), { shiftKey: true }, 'http://example.com/'],
  ['Alt leaves the click alone', around(link('https://example.com/', '_blank')), { altKey: true }, null],
  ['Meta leaves the click alone', around(link('https://example.com/', '_blank')), { metaKey: true }, null],
  ['the middle button is not handled', around(link('https://example.com/', '_blank')), { button: 1 }, null],
  ['the secondary button is not handled', around(link('https://example.com/', '_blank')), { button: 2 }, null],
  ['a click the page prevented is left alone', around(link('https://example.com/', '_blank')), { defaultPrevented: true }, null],
  ['mailto opens the mail handler', around(link('mailto:ann@example.com', '_blank')), {}, 'mailto:ann@example.com'],
  ['tel opens the phone handler', around(link('tel:+4930123', '_blank')), {}, 'tel:+4930123'],
  ['ftp stays with the web view', around(link('ftp://example.com/f', '_blank')), {}, null],
  ['file stays with the web view', around(link('file:///etc/passwd', '_blank')), {}, null],
  ['javascript stays with the web view', around(link('javascript:void(0)', '_blank')), { ctrlKey: true }, null],
  ['an address that does not parse is left alone', around(link('http://[bad', '_blank')), {}, null],
  ['the scheme and host go out in lower case', around(link('HTTPS://Example.COM/Path', '_blank')), {}, 'https://example.com/Path'],
  ['the full address text is sent', around(link('https://example.com', '_blank')), {}, 'https://example.com/'],
  ['a link inside a shadow tree counts',
    [span, link('https://example.com/shadow', '_blank'), { nodeName: '#document-fragment' }, { nodeName: 'DIV' }, body], {},
    'https://example.com/shadow'],
  ['the nearest link decides, even without an address',
    around(link(''), link('https://example.com/outer', '_blank')), { ctrlKey: true }, null],
  ['a target other than _blank is not a new window', around(link('https://example.com/', 'other')), {}, null],
  ['no link, nothing to do', around({ nodeName: 'BUTTON' }), { ctrlKey: true }, null],
  ['an SVG link counts by its animated strings',
    around({ nodeName: 'a', href: { baseVal: 'x', animVal: 'https://example.com/svg' }, target: { animVal: '_blank' } }), {},
    'https://example.com/svg']
]

for (const [name, composedPath, init, sent] of cases) {
  test(`link click: ${name}`, () => {
    const page = pageWithLinkScript()
    const event = click(page, composedPath, init)
    if (sent === null) {
      assert.equal(page.requests.length, 0)
      assert.equal(event.defaultPrevented, Boolean(init.defaultPrevented), 'the web view handles the click as usual')
      return
    }
    assert.equal(event.defaultPrevented, true, 'the web view stays on its page')
    assert.equal(page.requests.length, 1)
    assert.equal(page.requests[0].url, 'ipc://localhost/plugin%3Aopener%7Copen_url')
    assert.deepEqual(JSON.parse(page.requests[0].init.body), { url: sent }, 'the URL only, no program')
  })
}

test('the script listens for clicks on the window, once', () => {
  const page = pageWithLinkScript()
  assert.deepEqual(page.listeners.map(({ type }) => type), ['click'])
})

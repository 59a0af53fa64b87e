// The Self-check panel: runs the page bridge's main paths from this page, as
// any page could, and shows pass, fail or "not run" for each. It uses only the
// global page API (window.__CASEMENT__) and what a page can reach on its own;
// it never learns the invocation key, so the key checks look for it from the
// outside. Someone trying a build on a new machine sends back what it shows.
'use strict'

;(() => {
  const shell = window.__CASEMENT__
  const panel = document.getElementById('self-check')
  if (!panel) return
  const list = panel.querySelector('.check-list')
  const summary = panel.querySelector('.check-summary')
  const runButton = panel.querySelector('.check-run')

  const PASS = 'pass'
  const FAIL = 'fail'
  const NOT_RUN = 'not run'
  const result = (status, detail) => ({ status, detail })
  const describe = (error) => (typeof error === 'string' ? error : error instanceof Error ? error.message : JSON.stringify(error))
  const withTimeout = (promise, ms, what) => Promise.race([promise,
    new Promise((_, reject) => setTimeout(() => reject(new Error(`${what}: no answer within ${ms / 1000} s`)), ms))])

  // Z85 text of 16 bytes: the invocation key's form; in a function's source,
  // such text as a string literal. Names and words of that length are not
  // suspects: random Z85 text mixes at least three of lower case, upper
  // case, digits and symbols (all but about one key in ten thousand).
  const keyShaped = /^[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20}$/
  const keyLiterals = /["'`]([0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20})["'`]/g
  const kinds = (text) => [/[a-z]/, /[A-Z]/, /[0-9]/, /[^0-9a-zA-Z]/].filter((kind) => kind.test(text)).length
  const keyLike = (text) => keyShaped.test(text) && kinds(text) >= 3
  const holdsKeyShape = ([path, text]) =>
    path.endsWith('.toString()') ? [...text.matchAll(keyLiterals)].some(([, literal]) => keyLike(literal)) : keyLike(text)

  // Every string reachable from `roots` through own properties (enumerable or
  // not, getters not called), with its path; functions and objects are walked
  // once each, to a bounded depth.
  function reachableStrings(roots) {
    const seen = new Set()
    const found = []
    const walk = (value, path, depth) => {
      if (typeof value === 'string') { found.push([path, value]); return }
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null) return
      if (seen.has(value) || depth > 6 || value === window || value === document) return
      seen.add(value)
      let names = []
      try { names = Reflect.ownKeys(value) } catch (_) { return }
      for (const name of names) {
        let descriptor
        try { descriptor = Object.getOwnPropertyDescriptor(value, name) } catch (_) { continue }
        if (!descriptor || !('value' in descriptor)) continue
        walk(descriptor.value, `${path}.${String(name)}`, depth + 1)
      }
      // The function's own source may hold what a closure was built with.
      if (typeof value === 'function') {
        try { found.push([`${path}.toString()`, Function.prototype.toString.call(value)]) } catch (_) { }
      }
    }
    for (const [name, value] of roots) walk(value, name, 0)
    return found
  }

  const checks = [
    ['A call', 'plugin:app|version answers with the version', async () => {
      const version = await shell.core.invoke('plugin:app|version')
      return typeof version === 'string' && version.length > 0
        ? result(PASS, `version ${version}`)
        : result(FAIL, `unexpected answer ${JSON.stringify(version)}`)
    }],
    ['A refused call', 'a command outside the grants is refused', async () => {
      try {
        await shell.core.invoke('plugin:window|set_title', { title: 'self-check' })
        return result(FAIL, 'plugin:window|set_title was served; it is not granted')
      } catch (error) {
        const text = describe(error)
        return /not allowed/.test(text) ? result(PASS, text) : result(FAIL, `refused with an unexpected error: ${text}`)
      }
    }],
    ['An event round trip', 'an emitted event comes back to this page\'s listener', async () => {
      const nonce = Math.random().toString(36).slice(2)
      let unlisten = null
      try {
        const received = new Promise((resolve) => {
          shell.event.listen('selfcheck://echo', (event) => {
            if (event.payload && event.payload.nonce === nonce) resolve(event)
          }).then((stop) => { unlisten = stop })
        })
        while (!unlisten) await new Promise((resolve) => setTimeout(resolve, 10))
        const sent = performance.now()
        await shell.event.emit('selfcheck://echo', { nonce })
        const event = await withTimeout(received, 5000, 'the event')
        return result(PASS, `back in ${(performance.now() - sent).toFixed(1)} ms to listener ${event.id}`)
      } finally {
        if (unlisten) await unlisten()
      }
    }],
    ['A parked payload', 'a 1 MiB binary result arrives whole; an unknown parked id is refused', async () => {
      const width = 512
      const height = 512
      const pixels = new Uint8Array(width * height * 4)
      for (let i = 0; i < pixels.length; ++i) pixels[i] = (i * 31 + (i >> 10)) & 0xff
      const image = await shell.image.Image.new(pixels, width, height)
      let back
      try { back = await image.rgba() } finally { await image.close().catch(() => {}) }
      if (!(back instanceof Uint8Array) || back.length !== pixels.length) {
        return result(FAIL, `the pixels came back as ${back && back.constructor && back.constructor.name} of ${back && back.length} bytes`)
      }
      const differs = back.findIndex((byte, i) => byte !== pixels[i])
      if (differs >= 0) return result(FAIL, `the pixels differ at byte ${differs}`)
      try {
        await shell.core.invoke('plugin:__CASEMENT_CHANNEL__|fetch', {}, { headers: { 'Casement-Channel-Id': '4294967295' } })
        return result(FAIL, 'a payload that was never parked was handed out')
      } catch (error) {
        const text = describe(error)
        return /data not found/.test(text)
          ? result(PASS, `${pixels.length} bytes back unchanged; unknown id: ${text}`)
          : result(FAIL, `the unknown parked id was refused with an unexpected error: ${text}`)
      }
    }],
    ['The key kept from page objects', 'no page-reachable value looks like the key; calls without it are refused', async () => {
      const roots = [['__CASEMENT__', window.__CASEMENT__], ['__CASEMENT_INTERNALS__', window.__CASEMENT_INTERNALS__]]
      for (const name of Object.getOwnPropertyNames(window)) {
        if (/casement|ipc/i.test(name) && !roots.some(([root]) => root === name)) roots.push([name, window[name]])
      }
      if (window.chrome && window.chrome.webview) roots.push(['chrome.webview', window.chrome.webview])
      const suspects = reachableStrings(roots).filter(holdsKeyShape).map(([path]) => path)
      if (suspects.length) return result(FAIL, `key-shaped strings at ${suspects.slice(0, 5).join(', ')}`)

      // A raw request to the ipc endpoint, as a page could make it, without the
      // key and with a made-up one: neither may be served.
      const address = shell.core.convertFileSrc('plugin:app|version', 'ipc')
      const outcomes = []
      for (const key of [null, '00000000000000000000']) {
        const headers = { 'Content-Type': 'application/json' }
        if (key) headers['Casement-Invoke-Key'] = key
        try {
          const response = await fetch(address, { method: 'POST', headers, body: '{}' })
          const body = await response.text()
          if (response.ok && response.headers.get('Casement-Response') === 'ok') {
            return result(FAIL, `served ${key ? 'a made-up key' : 'no key'}: ${response.status} ${body}`)
          }
          outcomes.push(`${key ? 'made-up key' : 'no key'}: ${response.status}`)
        } catch (error) {
          outcomes.push(`${key ? 'made-up key' : 'no key'}: not delivered (${describe(error)})`)
        }
      }
      return result(PASS, `${reachableStrings(roots).length} reachable strings, none key-shaped; ${outcomes.join('; ')}`)
    }],
    // Last, and only when a person asks (Run again): it opens a menu and
    // waits for them to pick its item.
    ['A channel', 'a Channel handed to a native object receives its messages (pick the menu item)', async () => {
      let resolveMessage
      const message = new Promise((resolve) => { resolveMessage = resolve })
      const channel = new shell.core.Channel((itemId) => resolveMessage(itemId))
      const [rid, id] = await shell.core.invoke('plugin:menu|new', {
        kind: 'MenuItem',
        options: { id: 'self-check-channel', text: 'Self-check: send a message to the channel' },
        handler: channel,
      })
      const item = shell.menu.itemFromKind([rid, id, 'MenuItem'])
      const menu = await shell.menu.Menu.new({ items: [item] })
      try {
        await menu.popup()
        const itemId = await withTimeout(message, 30000, 'the menu item was not picked')
        return itemId === 'self-check-channel'
          ? result(PASS, `channel ${channel.id} got "${itemId}"`)
          : result(FAIL, `channel ${channel.id} got ${JSON.stringify(itemId)}`)
      } catch (error) {
        if (/not picked/.test(describe(error))) return result(NOT_RUN, 'the menu item was not picked within 30 s; run again and pick it')
        throw error
      } finally {
        await menu.close().catch(() => {})
      }
    }],
  ]

  function row(name, purpose) {
    const item = document.createElement('li')
    const title = document.createElement('strong')
    title.textContent = name
    const badge = document.createElement('span')
    badge.className = 'check-status'
    badge.textContent = '…'
    const detail = document.createElement('p')
    detail.className = 'check-detail'
    detail.textContent = purpose
    item.append(title, badge, detail)
    list.append(item)
    return (status, text) => {
      badge.textContent = status
      item.dataset.status = status.replace(' ', '-')
      detail.textContent = text
    }
  }

  // `byHand`: run from the button, so a person is there to pick a menu item.
  async function runAll(byHand) {
    list.replaceChildren()
    runButton.disabled = true
    const counts = { [PASS]: 0, [FAIL]: 0, [NOT_RUN]: 0 }
    if (!shell) {
      for (const [name] of checks) row(name, '')(NOT_RUN, 'not in the desktop shell')
      summary.textContent = 'Not in the desktop shell: nothing to check.'
      panel.dataset.outcome = 'outside'
      return
    }
    summary.textContent = 'Running…'
    for (const [name, purpose, check] of checks) {
      const show = row(name, purpose)
      if (name === 'A channel' && !byHand) {
        counts[NOT_RUN] += 1
        show(NOT_RUN, 'opens a menu: press "Run again", then pick the item in the menu')
        continue
      }
      let outcome
      try {
        // A path that never answers fails its check and leaves the rest to run.
        outcome = await withTimeout(check(), name === 'A channel' ? 40000 : 15000, 'the check')
      } catch (error) {
        outcome = result(FAIL, describe(error))
      }
      counts[outcome.status] += 1
      show(outcome.status, outcome.detail)
    }
    summary.textContent = `${counts[PASS]} passed, ${counts[FAIL]} failed, ${counts[NOT_RUN]} not run · ${navigator.userAgent}`
    panel.dataset.outcome = counts[FAIL] ? 'fail' : 'pass'
    runButton.disabled = false
  }

  runButton.addEventListener('click', () => runAll(true))
  runAll(false)
})()

// The opener module's page API: open URLs and paths with the system's
// handlers and show items in their folders. Runs only when the global page
// API object exists, and adds the module to it as the read-only member
// `opener` (also kept in __CASEMENT_OPENER_API__).
/** @type {Casement.OpenerModule} */
var __CASEMENT_OPENER_API__
if (window.__CASEMENT__) {
  __CASEMENT_OPENER_API__ = (function () {
    'use strict'

    const invoke = (cmd, args) => window.__CASEMENT_INTERNALS__.invoke(cmd, args)

    async function openUrl(url, openWith) {
      await invoke('plugin:opener|open_url', { url, with: openWith })
    }

    async function openPath(path, openWith) {
      await invoke('plugin:opener|open_path', { path, with: openWith })
    }

    async function revealItemInDir(path) {
      await invoke('plugin:opener|reveal_item_in_dir', { paths: typeof path === 'string' ? [path] : path })
    }

    return Object.freeze({ openPath, openUrl, revealItemInDir })
  })()
  Object.defineProperty(window.__CASEMENT__, 'opener', { value: __CASEMENT_OPENER_API__, enumerable: true })
}

// The path module's page data: the host's path separator and the delimiter
// between paths in a list, for the page API's path functions.
Object.defineProperty(window.__WIRE_bridge_object__.plugins, 'path', {
  value: Object.freeze({
    sep: __TEMPLATE_sep__,
    delimiter: __TEMPLATE_delimiter__
  })
})

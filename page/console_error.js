// A message the native side could not read, reported on the page's console;
// message is the report as a JSON string literal. These comment lines and
// the last line break are not part of the script.
console.error(__RAW_message__)

// A JSON text written into a script as the expression that parses it: text
// is the JSON text with a backslash before every backslash and single quote.
// The engine parses large object and array literals much more slowly than
// JSON.parse reads a string. These comment lines and the last line break are
// not part of the script.
JSON.parse('__RAW_text__')

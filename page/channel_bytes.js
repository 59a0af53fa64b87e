// A small byte payload written into a channel's delivery script: bytes is a
// JSON array of byte values. These comment lines and the last line break are
// not part of the script.
new Uint8Array(__RAW_bytes__).buffer

// The end marker of a page-created channel (channel.js): index is the number
// of messages sent, in decimal. These comment lines and the last line break
// are not part of the script.
{end: true, index: __RAW_index__}

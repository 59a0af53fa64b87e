// A message of a page-created channel (channel.js), with its index so that
// the page can put messages back in order: the data of the channel's
// runCallback. message is the message's expression, index a decimal. These
// comment lines and the last line break are not part of the script.
{message: __RAW_message__, index: __RAW_index__}

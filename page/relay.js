// The relay (Linux): the script of the isolated world __WIRE_relay_world__,
// which runs at the start of every document of every frame. Page scripts
// cannot reach that world, its objects or its message handlers, so the relay
// alone (besides the native side) holds the invocation key, and what it
// reports of its document (address and origin) is the engine's, not the
// page's.
//
// What it carries, from DOM events on its window that it consumes (and
// cancels) before any page listener:
// - texts of window.ipc.postMessage (the top-level document only; see
//   relayed_message_endpoint.js), posted to the handler
//   __WIRE_relay_message_handler__ as [document address, keyed text];
// - calls of the page bridge (__WIRE_call_event__ events):
//   - "<token> <text>": a call of the top-level document, posted to the
//     handler __WIRE_relay_call_handler__, whose reply comes back in an
//     answer event (__WIRE_answer_event__) as [token, reply]. The calls
//     taken within one task go in one post once the task's script has run:
//     [document address, JSON text of the list of texts, count]. Its reply
//     is the JSON text of the list of the calls' replies, each [success,
//     value] or null, handed back in one answer event as [JSON text of the
//     list of tokens, that text]. A lone call is posted as [document address,
//     text], as before;
//   - [token, command, headers, body]: a call that the relay makes as a
//     custom-scheme request with the key (any document: byte payloads, the
//     channel-data fetch, the calls of frames, judged by the request's
//     Origin, which the engine sets); its answer comes back as
//     [token, [status, response kind, media type, body]], or
//     [token, [failure message]] when the request failed.
// A keyed text is the page's message text with the key added as its last
// member. Texts longer than the limit (characters) are refused.
//
// Filled with the key (invoke_key, as a JavaScript string literal) and the
// longest text (limit, in decimal).
(function () {
  'use strict';
  // The key's Z85 text, which holds no quote or backslash.
  const key = __RAW_invoke_key__;
  const keyMember = ',"__WIRE_invoke_key_member__":"' + key + '"}';
  const limit = __RAW_limit__;
  const messageEvent = '__WIRE_relay_message_event__';
  const callEvent = '__WIRE_call_event__';
  const answerEvent = '__WIRE_answer_event__';
  const handlers = window.webkit.messageHandlers;
  const post = handlers['__WIRE_relay_message_handler__'].postMessage.bind(handlers['__WIRE_relay_message_handler__']);
  const postCall = handlers['__WIRE_relay_call_handler__'].postMessage.bind(handlers['__WIRE_relay_call_handler__']);
  const location = window.location;
  const thisDocument = window.document;
  const topLevel = window.top === window;
  const refusal = JSON.stringify('the request body is larger than the limit of ' + limit + ' bytes');

  // The page's message text with the key as its last member. A text that is
  // no object with members is left as it is (the native side reports it).
  const keyed = (text) => {
    const end = text.length - 1;
    if (end < 1 || text[end] !== '}' || !/^\s*\{\s*[^\s}]/.test(text))
      return text;
    return text.slice(0, end) + keyMember;
  };

  // Answers go to this document only: a later document of the same window
  // has calls of its own under the same tokens.
  const answer = (token, reply) => {
    if (window.document === thisDocument)
      window.dispatchEvent(new CustomEvent(answerEvent, { detail: [token, reply] }));
  };

  const answerAll = (tokens, repliesText) => {
    if (window.document === thisDocument)
      window.dispatchEvent(new CustomEvent(answerEvent, { detail: [JSON.stringify(tokens), repliesText] }));
  };

  const mediaTypeOf = (contentType) => {
    const comma = contentType.indexOf(',');
    return comma === -1 ? contentType : contentType.slice(0, comma);
  };

  // A call made as a custom-scheme request; only the command comes from the
  // page as part of the address, which is always the shell's own.
  const request = (token, command, headers, body) => {
    let address;
    const requestHeaders = new Headers();
    try {
      address = 'ipc://localhost/' + encodeURIComponent(command);
      if (headers !== null && typeof headers === 'object') {
        for (const name of Object.keys(headers)) {
          if (typeof headers[name] === 'string')
            requestHeaders.set(name, headers[name]);
        }
      }
    } catch (failure) {
      answer(token, [String(failure)]);
      return;
    }
    requestHeaders.set('__WIRE_invoke_key_header__', key);
    fetch(address, { method: 'POST', headers: requestHeaders, body }).then((response) => {
      const mediaType = mediaTypeOf(response.headers.get('Content-Type') || '');
      const text = mediaType === 'application/json' || mediaType === 'text/plain';
      return (text ? response.text() : response.arrayBuffer()).then((content) =>
        answer(token, [response.status, response.headers.get('__WIRE_response_kind_header__'), mediaType, content]));
    }).catch((failure) => answer(token, [String(failure && failure.message)]));
  };

  // The calls of the running task: { address, tokens, texts, encoded,
  // length }, `encoded` holding each text as a JSON string. A batch's JSON
  // text holds at most a third of the limit, so that its UTF-8 form stays
  // within the limit the native side allows a post.
  let batch = null;
  const batchLimit = Math.floor(limit / 3);
  const settled = Promise.resolve();
  const failureReply = (failure) => [false, JSON.stringify(String(failure && failure.message))];

  const postBatch = () => {
    const { address, tokens, texts, encoded } = batch;
    batch = null;
    if (texts.length === 1) {
      // The reply is "1" or "0" (success or failure), then the JSON text.
      postCall([address, texts[0]]).then(
        (reply) => answer(tokens[0], typeof reply === 'string' ? [reply[0] === '1', reply.slice(1)] : null),
        (failure) => answer(tokens[0], failureReply(failure)));
      return;
    }
    postCall([address, '[' + encoded.join(',') + ']', tokens.length]).then((replies) => {
      answerAll(tokens, typeof replies === 'string' ? replies : JSON.stringify(tokens.map(() => null)));
    }, (failure) => {
      const refusal = [false, String(failure && failure.message)];
      answerAll(tokens, JSON.stringify(tokens.map(() => refusal)));
    });
  };

  const queueCall = (token, text) => {
    const address = location.href;
    const encodedText = JSON.stringify(text);
    if (batch !== null && (batch.address !== address || batch.length + encodedText.length + 1 > batchLimit))
      postBatch();
    if (batch === null) {
      batch = { address, tokens: [], texts: [], encoded: [], length: 2 };
      settled.then(() => {
        if (batch !== null)
          postBatch();
      });
    }
    batch.tokens.push(token);
    batch.texts.push(text);
    batch.encoded.push(encodedText);
    batch.length += encodedText.length + 1;
  };

  // A new document that kept its window finds this world's listeners of the
  // previous document, if they were not erased: they give way.
  const previous = window.__casementRelay;
  if (previous) {
    window.removeEventListener(messageEvent, previous.message, true);
    window.removeEventListener(callEvent, previous.call, true);
  }
  const listeners = {
    message(event) {
      event.stopImmediatePropagation();
      event.preventDefault();
      const text = event.detail;
      if (topLevel && typeof text === 'string' && text.length <= limit)
        post([location.href, keyed(text)]);
    },
    call(event) {
      event.stopImmediatePropagation();
      event.preventDefault();
      const detail = event.detail;
      if (Array.isArray(detail)) {
        if (detail.length === 4 && typeof detail[0] === 'string' && typeof detail[1] === 'string')
          request(detail[0], detail[1], detail[2], detail[3]);
        else if (detail.length === 2 && Array.isArray(detail[0]) && Array.isArray(detail[1]))
          takeAll(detail[0], detail[1]);
        return;
      }
      const space = typeof detail === 'string' ? detail.indexOf(' ') : -1;
      if (space <= 0)
        return;
      take(detail.slice(0, space), detail.slice(space + 1));
    }
  };

  // One call to post: its token and text.
  const take = (token, text) => {
    if (!topLevel) {
      answer(token, [false, JSON.stringify('a frame sends its calls as custom-scheme requests')]);
      return;
    }
    if (text.length > limit) {
      answer(token, [false, refusal]);
      return;
    }
    queueCall(token, keyed(text));
  };
  // The calls of one event: a list of tokens and one of texts (lists that
  // may have no prototype).
  const takeAll = (tokens, texts) => {
    for (let index = 0; index < tokens.length; ++index) {
      if (typeof tokens[index] === 'string' && typeof texts[index] === 'string')
        take(tokens[index], texts[index]);
    }
  };
  window.__casementRelay = listeners;
  window.addEventListener(messageEvent, listeners.message, true);
  window.addEventListener(callEvent, listeners.call, true);
})();

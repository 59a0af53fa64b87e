#include "platform/gtk/gtk_relay_script.h"

#include "platform/platform.h"

namespace casement::platform {

namespace {

// A JavaScript string literal of `text`, which holds no quote, backslash or
// control character (event types, handler names, the key's Z85 text).
std::string literal(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

} // namespace

std::string build_relay_script(
    std::string_view invocation_key, std::string_view world_message_event, std::string_view message_handler, std::string_view call_handler)
{
    std::string script = R"js((function () {
  'use strict';
  const keyMember = ',"__CASEMENT_INVOKE_KEY__":"' + )js"
        + literal(invocation_key) + R"js( + '"}';
  const key = )js"
        + literal(invocation_key) + R"js(;
  const limit = )js"
        + std::to_string(kMaxPageMessageBytes) + R"js(;
  const messageEvent = )js"
        + literal(world_message_event) + R"js(;
  const callEvent = )js"
        + literal(kCallEventType) + R"js(;
  const answerEvent = )js"
        + literal(kAnswerEventType) + R"js(;
  const handlers = window.webkit.messageHandlers;
  const post = handlers[)js"
        + literal(message_handler) + R"js(].postMessage.bind(handlers[)js" + literal(message_handler) + R"js(]);
  const postCall = handlers[)js"
        + literal(call_handler) + R"js(].postMessage.bind(handlers[)js" + literal(call_handler) + R"js(]);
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
    requestHeaders.set('Casement-Invoke-Key', key);
    fetch(address, { method: 'POST', headers: requestHeaders, body }).then((response) => {
      const mediaType = mediaTypeOf(response.headers.get('Content-Type') || '');
      const text = mediaType === 'application/json' || mediaType === 'text/plain';
      return (text ? response.text() : response.arrayBuffer()).then((content) =>
        answer(token, [response.status, response.headers.get('Casement-Response'), mediaType, content]));
    }).catch((failure) => answer(token, [String(failure && failure.message)]));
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
        return;
      }
      const space = typeof detail === 'string' ? detail.indexOf(' ') : -1;
      if (space <= 0)
        return;
      const token = detail.slice(0, space);
      const text = detail.slice(space + 1);
      if (!topLevel) {
        answer(token, [false, JSON.stringify('a frame sends its calls as custom-scheme requests')]);
        return;
      }
      if (text.length > limit) {
        answer(token, [false, refusal]);
        return;
      }
      postCall([location.href, keyed(text)]).then((reply) => answer(token, reply),
        (failure) => answer(token, [false, JSON.stringify(String(failure && failure.message))]));
    }
  };
  window.__casementRelay = listeners;
  window.addEventListener(messageEvent, listeners.message, true);
  window.addEventListener(callEvent, listeners.call, true);
})();)js";
    return script;
}

} // namespace casement::platform

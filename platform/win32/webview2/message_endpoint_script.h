#pragma once

// The page's message endpoint on WebView2: window.ipc.postMessage hands one
// text to the engine's message channel. It runs before any page script, so
// it holds the engine's own postMessage, which a page cannot swap later.
// Only the top-level document is heard by the shell: in a frame the call
// fails at once instead of leaving the page waiting for an answer.

namespace casement::platform {

inline constexpr char kMessageEndpointScript[] = R"js((function () {
  const webview = window.chrome && window.chrome.webview;
  const post = webview && window === window.top ? webview.postMessage.bind(webview) : null;
  const toText = String;
  const ErrorConstructor = Error;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        if (!post)
          throw new ErrorConstructor('the message channel is only open to the top-level document');
        post(toText(message));
      }
    })
  });
})();)js";

} // namespace casement::platform

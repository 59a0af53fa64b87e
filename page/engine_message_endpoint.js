// The page's message endpoint on Windows: window.ipc.postMessage hands one
// text to the engine's message channel. It runs before any page script, so
// it holds the engine's own postMessage, which a page cannot swap later.
// The engine names the document behind every message: the top-level
// document's through the web view's channel, a frame's through the frame's
// own. Only the frames of the top-level document are announced to the
// shell (a frame inside a frame is not heard): there the call fails at once
// instead of leaving the page waiting for an answer.
(function () {
  const webview = window.chrome && window.chrome.webview;
  const heard = window === window.top || window.parent === window.top;
  const post = webview && heard ? webview.postMessage.bind(webview) : null;
  const toText = String;
  const ErrorConstructor = Error;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        if (!post)
          throw new ErrorConstructor('the message channel is only open to the top-level document and its frames');
        post(toText(message));
      }
    })
  });
})();

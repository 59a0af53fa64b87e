// The page's message endpoint on Linux: window.ipc.postMessage hands one
// text to the relay (relay.js) in a cancelable __WIRE_relay_message_event__
// event on the window, which the relay consumes and cancels. An event that
// comes back not cancelled found no relay (after document.open()), and the
// post fails at once. It runs before any page script, so it holds the
// built-ins it needs before a page can swap them. Only the top-level document
// may post, texts of at most `limit` characters (filled in, in decimal).
(function () {
  const dispatch = EventTarget.prototype.dispatchEvent;
  const CustomEventConstructor = CustomEvent;
  const ErrorConstructor = Error;
  const toText = String;
  const call = Function.prototype.call.bind(dispatch);
  const target = window;
  const topLevel = window.top === window;
  const limit = __RAW_limit__;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        if (!topLevel)
          throw new ErrorConstructor('window.ipc.postMessage is available only in the top-level document');
        const text = toText(message);
        if (text.length > limit)
          throw new ErrorConstructor('the message is longer than the limit of ' + limit + ' characters');
        const taken = !call(target, new CustomEventConstructor('__WIRE_relay_message_event__', {
          __proto__: null, bubbles: false, cancelable: true, composed: false, detail: text
        }));
        if (!taken)
          throw new ErrorConstructor("the page bridge's relay is not in this document (document.open() removes it): the message was not sent");
      }
    })
  });
})();

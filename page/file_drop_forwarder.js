// Files dragged onto the window reach the shell through the page (Windows):
// the engine keeps its own drop target (a replaced one would break drags
// inside the page), and this start-up script, in the top-level document
// only, reports a drag that carries files to the host as fixed-form web
// messages, the drop with the files themselves as File objects (whose paths
// the host reads). It listens on the window in the capture phase, ahead of
// every listener of the page, and stops none of them: the page still gets
// its own drag events. It only cancels the default action of dragover and
// drop for such drags, so that the engine never opens a dropped file in
// place of the page. Drags without files (text, the page's own draggables)
// are left alone, with one exception: a dragged link that no listener of the
// page took and that is not dropped into an editable field would make the
// engine load it in place of the page, so its dragover and drop get their
// default action cancelled last, in the bubble phase. Synthetic events are
// ignored. Positions are in the client area's physical pixels, as the drop
// target of a window without a web view gives them.
//
// What it posts (all of the form "__WIRE_file_drag_message_prefix__ <kind>[ <x> <y>]"):
//   enter X Y, over X Y, leave, drop X Y (with the dropped files).
(function () {
  const webview = window.chrome && window.chrome.webview;
  if (!webview || window !== window.top || typeof webview.postMessageWithAdditionalObjects !== 'function')
    return;
  const apply = Reflect.apply;
  const post = webview.postMessage;
  const postWithObjects = webview.postMessageWithAdditionalObjects;
  const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
  const typesOf = getter(DataTransfer.prototype, 'types');
  const filesOf = getter(DataTransfer.prototype, 'files');
  const transferOf = getter(DragEvent.prototype, 'dataTransfer');
  const xOf = getter(MouseEvent.prototype, 'clientX');
  const yOf = getter(MouseEvent.prototype, 'clientY');
  const ratioDescriptor = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio')
    || Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  const ratioOf = ratioDescriptor && ratioDescriptor.get;
  const preventDefault = Event.prototype.preventDefault;
  const round = Math.round;
  const addListener = EventTarget.prototype.addEventListener;
  let depth = 0;
  const composedPath = Event.prototype.composedPath;
  const prevented = getter(Event.prototype, 'defaultPrevented');
  const carries = (transfer, type) => {
    const types = transfer ? apply(typesOf, transfer, []) : null;
    for (let i = 0; types && i < types.length; ++i) {
      if (types[i] === type)
        return true;
    }
    return false;
  };
  const carriesFiles = (transfer) => carries(transfer, 'Files');
  const intoEditable = (event) => {
    try {
      const target = apply(composedPath, event, [])[0];
      return !!target && (target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA');
    } catch (error) {
      return false;
    }
  };
  const at = (event) => {
    const ratio = ratioOf ? apply(ratioOf, window, []) : 1;
    return ' ' + round(apply(xOf, event, []) * ratio) + ' ' + round(apply(yOf, event, []) * ratio);
  };
  const send = (text) => apply(post, webview, ['__WIRE_file_drag_message_prefix__ ' + text]);
  const listen = (type, handler) => apply(addListener, window, [type, (event) => {
    if (!event.isTrusted)
      return;
    const transfer = apply(transferOf, event, []);
    if (carriesFiles(transfer))
      handler(event, transfer);
  }, true]);
  listen('dragenter', (event) => {
    if (depth++ === 0)
      send('enter' + at(event));
  });
  listen('dragover', (event) => {
    apply(preventDefault, event, []);
    send('over' + at(event));
  });
  listen('dragleave', () => {
    if (depth > 0 && --depth === 0)
      send('leave');
  });
  listen('drop', (event, transfer) => {
    apply(preventDefault, event, []);
    depth = 0;
    apply(postWithObjects, webview, ['__WIRE_file_drag_message_prefix__ drop' + at(event), apply(filesOf, transfer, [])]);
  });
  const keepLinkOut = (event) => {
    if (event.isTrusted && !apply(prevented, event, []) && carries(apply(transferOf, event, []), 'text/uri-list')
      && !intoEditable(event))
      apply(preventDefault, event, []);
  };
  apply(addListener, window, ['dragover', keepLinkOut, false]);
  apply(addListener, window, ['drop', keepLinkOut, false]);
})();

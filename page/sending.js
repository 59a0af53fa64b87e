// Second start-up script: defines on the page bridge object the callback
// table (transformCallback, unregisterCallback, runCallback, callbacks) and
// postMessage, which carries one call to the native side.
//
// Every answer from the native side reaches the page as runCallback(id, data)
// for a callback that the page registered under a random 32-bit id. The
// answers this script receives it settles through its own table, so a call
// goes one way: the core script's invoke registers the callbacks and starts
// the call, and this script ends it.
//
// Where the web view has a relay in an isolated script world (WebKitGTK's),
// every call of every document goes to that relay as a call event, and its
// answer comes back in an answer event. The relay alone holds the invocation
// key: this script has none there. The top-level document's calls are posted
// by the relay and answered by the message endpoint's reply, which costs
// about half a custom-scheme request's round trip. Calls that carry bytes,
// the channel-data fetch and every call of a frame are made by the relay as
// custom-scheme requests, which it sends with the key and whose answers it
// hands back as they came.
//
// Otherwise a call goes as a POST request to the "ipc" custom scheme. The first time
// such a request fails, or its answer cannot be read, this document switches
// for good to posting each call as JSON text through the web view's message
// endpoint (window.ipc.postMessage); answers then come back as scripts that
// call runCallback.
//
// Elsewhere the invocation key must stay out of reach of page scripts. It
// lives only in a constant of this closure. Everything this script calls while a call is on
// its way (fetch, header reading, JSON writing, promise chaining, the message
// endpoint, console output) is captured below, when the script runs before
// any page script. A page that later replaces a global or a prototype method
// therefore sees neither the key nor the call. The objects that hold the key
// or the call (the request's headers and init, the posted record) have no
// prototype, so no inherited getter, setter or toJSON a page might add runs
// on them.
;(function () {
  'use strict'

  // Where the key is in this script (no relay), only a document of its
  // top-level document's origin holds it: one in a frame whose top-level
  // document is of another origin (which may not read that document's
  // origin), or of another origin than it, could not be served with it
  // anyway. It sends every call through the message
  // endpoint, whose sender the engine names, and hears the same answers.
  const sameOriginAsTop = (function () {
    if (window.top === window) {
      return true
    }
    try {
      return window.top.location.origin === window.location.origin
    } catch (_) {
      return false
    }
  })()
  const processIpcMessage = __RAW_process_ipc_message_fn__
  const osName = __TEMPLATE_os_name__
  const fetchChannelDataCommand = '__WIRE_fetch_channel_data_command_key__'
  // { call, answer }: the event types of the relay that carries calls; null
  // where the web view has none.
  const replyEvents = __TEMPLATE_relay_carries_calls__
    ? { call: '__WIRE_call_event__', answer: '__WIRE_answer_event__' }
    : null
  // Whether posted messages carry the key: not where the engine itself names
  // the document behind every message (WebView2).
  const postedMessagesCarryKey = __TEMPLATE_posted_messages_keyed__
  // Null where the relay holds the key (it judges frames by their own
  // origin, so every document keeps the relay); undefined in a document
  // that may not hold it (above).
  const mayHoldKey = replyEvents !== null || sameOriginAsTop
  const invokeKey = mayHoldKey ? __TEMPLATE_invoke_key__ : undefined

  // uncurryThis(method)(self, ...args) runs method with `self` as this. The
  // bound function needs no property lookup when it is called.
  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call)
  const getterOf = (prototype, name) =>
    uncurryThis(Object.getOwnPropertyDescriptor(prototype, name).get)

  const bridge = window.__WIRE_bridge_object__
  const createObject = Object.create
  const assign = Object.assign
  const plainRecord = processIpcMessage.plainRecord
  const stringify = JSON.stringify
  const rejected = Promise.reject.bind(Promise)
  const settledPromise = Promise.resolve()
  const setPrototypeOf = Object.setPrototypeOf
  const promiseThen = uncurryThis(Promise.prototype.then)
  const sendRequest = window.fetch.bind(window)
  const HeadersConstructor = Headers
  const headersForEach = uncurryThis(Headers.prototype.forEach)
  const headersGet = uncurryThis(Headers.prototype.get)
  const responseHeaders = getterOf(Response.prototype, 'headers')
  const responseStatus = getterOf(Response.prototype, 'status')
  const readJson = uncurryThis(Response.prototype.json)
  const readText = uncurryThis(Response.prototype.text)
  const readArrayBuffer = uncurryThis(Response.prototype.arrayBuffer)
  const stringIndexOf = uncurryThis(String.prototype.indexOf)
  const stringSlice = uncurryThis(String.prototype.slice)
  const warn = console.warn.bind(console)
  const topLevel = window.top === window
  const fillRandom = crypto.getRandomValues.bind(crypto)
  const Uint32ArrayConstructor = Uint32Array

  // Callback id → function. Exposed on the bridge object for inspection.
  const callbacks = new Map()
  // Its methods, bound to it: as safe from a page's changes to
  // Map.prototype as uncurryThis, and several times faster to call.
  const callbackGet = Map.prototype.get.bind(callbacks)
  const callbackSet = Map.prototype.set.bind(callbacks)
  const callbackHas = Map.prototype.has.bind(callbacks)
  const callbackDelete = Map.prototype.delete.bind(callbacks)

  // Random ids are drawn a batch at a time: a call takes two, and asking the
  // system for each one costs more than the rest of registering it.
  const randomIds = new Uint32ArrayConstructor(256)
  let nextRandomId = randomIds.length

  function unusedCallbackId() {
    for (;;) {
      if (nextRandomId === randomIds.length) {
        fillRandom(randomIds)
        nextRandomId = 0
      }
      const id = randomIds[nextRandomId++]
      if (!callbackHas(id)) {
        return id
      }
    }
  }

  function transformCallback(callback, once = false) {
    const id = unusedCallbackId()
    callbackSet(id, (data) => {
      if (once) {
        callbackDelete(id)
      }
      return callback && callback(data)
    })
    return id
  }

  function unregisterCallback(id) {
    callbackDelete(id)
  }

  function runCallback(id, data) {
    const callback = callbackGet(id)
    if (callback) {
      callback(data)
    } else {
      warn(
        `[Casement] Couldn't find callback id ${id}. This can happen when the page was reloaded while a native operation was still running.`
      )
    }
  }

  // The web-view layer defines window.ipc, frozen, before every other
  // script; its postMessage hands one text to the native side.
  const messageEndpoint = window.ipc
  const postToEndpoint =
    messageEndpoint && typeof messageEndpoint.postMessage === 'function'
      ? messageEndpoint.postMessage.bind(messageEndpoint)
      : undefined

  // Some web views (Android's) drop the body of a custom-scheme request, so
  // there every call is posted instead; only the channel-data fetch, which
  // has no body and whose answer exists only as a response, still uses the
  // custom scheme.
  const customProtocolCarriesBodies = osName !== 'android'

  // Headers that the bridge sets itself; same-named entries of the call's
  // options give way to them. Header names arrive here in lower case.
  const bridgeHeaders = [
    'content-type',
    '__WIRE_callback_header__'.toLowerCase(),
    '__WIRE_error_header__'.toLowerCase(),
    '__WIRE_invoke_key_header__'.toLowerCase()
  ]
  function isBridgeHeader(name) {
    return (
      name === bridgeHeaders[0] ||
      name === bridgeHeaders[1] ||
      name === bridgeHeaders[2] ||
      name === bridgeHeaders[3]
    )
  }

  // A document without the key has no use for the custom scheme.
  let customProtocolFailed = invokeKey === undefined

  // Hands calls to the relay and settles each from its answer event. The
  // relay cancels every call event it takes, so a call event that comes back
  // not cancelled was taken by no relay: its listener was erased
  // (document.open() erases every listener of the window) and no answer can
  // come. Such a call fails at once. The answer listener of this script is
  // erased the same way: it is put back before the next call, and the calls
  // that were waiting fail, as their answers may be lost.
  //
  // Whether the relay's script or this one runs first at the start of a
  // document is up to the web view, so the relay is looked for only when a
  // call is sent, never before page scripts run.
  function relayCarrier(events) {
    const dispatch = window.dispatchEvent.bind(window)
    const listen = window.addEventListener.bind(window)
    const CustomEventConstructor = CustomEvent
    const eventDetail = getterOf(CustomEvent.prototype, 'detail')
    const stopEvent = uncurryThis(Event.prototype.stopImmediatePropagation)
    const cancelEvent = uncurryThis(Event.prototype.preventDefault)
    const parseJson = JSON.parse
    const isArray = Array.isArray
    const gone =
      "the page bridge's relay is not in this document (document.open() removes it): the call was not sent"
    // Token → { call, request }, for the calls not answered yet; `request`
    // tells a custom-scheme request made by the relay from a posted call.
    const waiting = new Map()
    const waitingGet = Map.prototype.get.bind(waiting)
    const waitingSet = Map.prototype.set.bind(waiting)
    const waitingDelete = Map.prototype.delete.bind(waiting)
    const waitingForEach = Map.prototype.forEach.bind(waiting)
    const waitingClear = Map.prototype.clear.bind(waiting)
    let lastToken = 0

    // [status, response kind, media type, body] of a custom-scheme answer
    // (the body as text for JSON and plain text, else an ArrayBuffer), or
    // [failure message] when the request failed.
    function settleRequest(call, answer) {
      if (answer.length === 1) {
        switchToMessageEndpoint(call, answer[0])
        return
      }
      // The endpoint finishes a request that presented a wrong invocation
      // key with 403 and no response kind: that call is never answered.
      if (answer[0] === 403 && answer[1] === null) {
        return
      }
      const id = answer[1] === '__WIRE_response_ok__' ? call.callback : call.error
      let data = answer[3]
      if (answer[2] === 'application/json') {
        try {
          data = parseJson(data)
        } catch (failure) {
          switchToMessageEndpoint(call, failure)
          return
        }
      }
      runCallback(id, data)
    }

    // [success, JSON text] of a posted call.
    function settleReply(call, reply) {
      let data
      try {
        data = parseJson(reply[1])
      } catch (failure) {
        runCallback(call.error, failure)
        return
      }
      runCallback(reply[0] === true ? call.callback : call.error, data)
    }

    function settle(token, answer) {
      const entry = waitingGet(token)
      if (entry === undefined) {
        return
      }
      waitingDelete(token)
      // Null when the call is answered by a script instead (a binary
      // result, fetched through the custom scheme, or an answer that came
      // after the reply of the calls posted with it) or not at all (as the
      // custom scheme does for a wrong key).
      if (!isArray(answer)) {
        return
      }
      if (entry.request) {
        settleRequest(entry.call, answer)
      } else {
        settleReply(entry.call, answer)
      }
    }

    // The answers of calls posted together: the JSON texts of the list of
    // their tokens and of the list of their replies, each [success, value]
    // or null.
    function settleTogether(tokensText, repliesText) {
      let tokens
      let replies
      let failure
      try {
        tokens = parseJson(tokensText)
        replies = parseJson(repliesText)
      } catch (error) {
        failure = error
      }
      if (!isArray(tokens)) {
        return
      }
      for (let index = 0; index < tokens.length; index++) {
        const entry = waitingGet(tokens[index])
        if (entry === undefined || entry.request) {
          continue
        }
        waitingDelete(tokens[index])
        if (!isArray(replies)) {
          runCallback(entry.call.error, failure)
          continue
        }
        const reply = replies[index]
        if (isArray(reply)) {
          runCallback(reply[0] === true ? entry.call.callback : entry.call.error, reply[1])
        }
      }
    }

    // Cancels every answer event, so that a probe that comes back not
    // cancelled tells that it is gone. An answer is [token, answer], or
    // [tokens, replies] (both texts) for the calls that were posted
    // together.
    function takeAnswer(event) {
      stopEvent(event)
      cancelEvent(event)
      const detail = eventDetail(event)
      if (!isArray(detail)) {
        return
      }
      if (typeof detail[0] === 'string' && typeof detail[1] === 'string') {
        settleTogether(detail[0], detail[1])
      } else {
        settle(detail[0], detail[1])
      }
    }
    listen(events.answer, takeAnswer, true)

    function failWaiting() {
      const stranded = []
      waitingForEach((entry) => {
        stranded[stranded.length] = entry.call
      })
      waitingClear()
      for (let index = 0; index < stranded.length; index++) {
        runCallback(stranded[index].error, gone)
      }
    }

    // A probe that comes back not cancelled tells that the answer listener
    // was erased: it is put back, and the calls that waited for it fail.
    function checkAnswerListener() {
      const answerListenerErased = dispatch(
        new CustomEventConstructor(events.answer, {
          __proto__: null,
          cancelable: true,
          detail: null
        })
      )
      if (answerListenerErased) {
        failWaiting()
        listen(events.answer, takeAnswer, true)
      }
    }

    // Whether a relay took the call event.
    function dispatchCall(detail) {
      return !dispatch(
        new CustomEventConstructor(events.call, {
          __proto__: null,
          bubbles: false,
          cancelable: true,
          composed: false,
          detail
        })
      )
    }

    function send(call, request, detail) {
      checkAnswerListener()
      const token = `${++lastToken}`
      waitingSet(token, { __proto__: null, call, request })
      if (!dispatchCall(detail(token))) {
        waitingDelete(token)
        runCallback(call.error, gone)
        failWaiting()
      }
    }

    // The calls to post made by the running task, { calls, texts }, handed
    // to the relay together once the task's script has run: one call event
    // for them all, [[tokens], [texts]] (a lone call's is "<token> <text>").
    // Their lists have no prototype, so that filling them runs no setter a
    // page may have put on Array.prototype.
    let posts = null

    function sendPosts() {
      const calls = posts.calls
      const texts = posts.texts
      posts = null
      if (calls.length === 1) {
        send(calls[0], false, (token) => `${token} ${texts[0]}`)
        return
      }
      checkAnswerListener()
      const tokens = setPrototypeOf([], null)
      for (let index = 0; index < calls.length; index++) {
        const token = `${++lastToken}`
        tokens[index] = token
        waitingSet(token, { __proto__: null, call: calls[index], request: false })
      }
      if (!dispatchCall([tokens, texts])) {
        for (let index = 0; index < calls.length; index++) {
          waitingDelete(tokens[index])
          runCallback(calls[index].error, gone)
        }
        failWaiting()
      }
    }

    return {
      // A call the relay posts to the message endpoint. Its text is written
      // now, as the call is made.
      post(call) {
        const text = messageTextOrFailure(call)
        if (text === undefined) {
          return
        }
        if (posts === null) {
          posts = { __proto__: null, calls: setPrototypeOf([], null), texts: setPrototypeOf([], null) }
          promiseThen(settledPromise, sendPosts)
        }
        posts.calls[posts.calls.length] = call
        posts.texts[posts.texts.length] = text
      },
      // A call the relay makes as a custom-scheme request:
      // [token, command, headers, body].
      request(call) {
        const encoded = encodedPayloadOrFailure(call)
        if (encoded === undefined) {
          return
        }
        let command
        let body = encoded.data
        try {
          command = `${call.cmd}`
          // A list goes as its text, as fetch would send it.
          if (isArray(body)) {
            body = `${body}`
          }
        } catch (failure) {
          switchToMessageEndpoint(call, failure)
          return
        }
        const headers = requestHeaders(call, encoded)
        send(call, true, (token) => [token, command, headers, body])
      }
    }
  }

  const relay = replyEvents !== null ? relayCarrier(replyEvents) : undefined
  const isSentAsBytes = processIpcMessage.isSentAsBytes

  function postMessage(message) {
    // Read once, so that the rest works on values that cannot change.
    const call = {
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      payload: message.payload,
      options: message.options
    }
    if (replyEvents !== null) {
      sendThroughRelay(call)
      return
    }
    const useCustomProtocol =
      !customProtocolFailed &&
      (customProtocolCarriesBodies || call.cmd === fetchChannelDataCommand)
    if (useCustomProtocol) {
      sendOverCustomProtocol(call)
    } else {
      sendOverMessageEndpoint(call)
    }
  }

  // Where the relay holds the key, every call goes through it; the message
  // endpoint remains only for the top-level document that gave up on the
  // custom scheme.
  function sendThroughRelay(call) {
    if (customProtocolFailed) {
      sendOverMessageEndpoint(call)
    } else if (
      topLevel &&
      call.cmd !== fetchChannelDataCommand &&
      !isSentAsBytes(call.payload)
    ) {
      relay.post(call)
    } else {
      relay.request(call)
    }
  }

  // The options' headers (a Headers object, a list of pairs or a record) as
  // a record of lower-case names to values, without prototype.
  function headerRecord(headers) {
    const record = plainRecord()
    if (headers !== undefined && headers !== null) {
      headersForEach(new HeadersConstructor(headers), (value, name) => {
        record[name] = value
      })
    }
    return record
  }

  // The request's headers, without the key: the options' own (but for those
  // the bridge sets) and the bridge's.
  function requestHeaders(call, encoded) {
    const options = call.options
    const headers = createObject(null)
    if (options !== undefined && options !== null) {
      const fromOptions = headerRecord(options.headers)
      for (const name in fromOptions) {
        if (!isBridgeHeader(name)) {
          headers[name] = fromOptions[name]
        }
      }
    }
    headers['Content-Type'] = encoded.contentType
    headers['__WIRE_callback_header__'] = `${call.callback}`
    headers['__WIRE_error_header__'] = `${call.error}`
    return headers
  }

  function requestInit(call, encoded) {
    // The options' headers are read before the key is added, so no page code
    // runs while the record holds it.
    const headers = requestHeaders(call, encoded)
    headers['__WIRE_invoke_key_header__'] = invokeKey

    const init = createObject(null)
    init.method = 'POST'
    init.body = encoded.data
    init.headers = headers
    return init
  }

  // Which callback an answer goes to and how its body is read.
  function readAnswer(call, response) {
    const headers = responseHeaders(response)
    const id =
      headersGet(headers, '__WIRE_response_kind_header__') === '__WIRE_response_ok__'
        ? call.callback
        : call.error
    const contentType = headersGet(headers, 'Content-Type') || ''
    const comma = stringIndexOf(contentType, ',')
    const mediaType =
      comma === -1 ? contentType : stringSlice(contentType, 0, comma)
    let body
    if (mediaType === 'application/json') {
      body = readJson(response)
    } else if (mediaType === 'text/plain') {
      body = readText(response)
    } else {
      body = readArrayBuffer(response)
    }
    return { id, body }
  }

  // The call's payload as the serialiser writes it; undefined once a call
  // whose payload cannot be written (a BigInt, a cycle) has been failed:
  // that fails this call only, the transport is fine.
  function encodedPayloadOrFailure(call) {
    try {
      return processIpcMessage(call.payload)
    } catch (failure) {
      runCallback(call.error, failure)
      return undefined
    }
  }

  function sendOverCustomProtocol(call) {
    const encoded = encodedPayloadOrFailure(call)
    if (encoded === undefined) {
      return
    }

    let request
    try {
      request = sendRequest(
        bridge.convertFileSrc(call.cmd, 'ipc'),
        requestInit(call, encoded)
      )
    } catch (failure) {
      request = rejected(failure)
    }

    const giveUp = (failure) => switchToMessageEndpoint(call, failure)

    promiseThen(
      request,
      (response) => {
        // The endpoint finishes a request that presented a wrong invocation
        // key with 403 and no response kind: that call is never answered.
        if (
          responseStatus(response) === 403 &&
          headersGet(responseHeaders(response), '__WIRE_response_kind_header__') === null
        ) {
          return
        }
        let answer
        try {
          answer = readAnswer(call, response)
        } catch (failure) {
          giveUp(failure)
          return
        }
        promiseThen(
          answer.body,
          (data) => runCallback(answer.id, data),
          giveUp
        )
      },
      giveUp
    )
  }

  // The first failed custom-scheme request (or unreadable answer) switches
  // this document to the message endpoint for good.
  function switchToMessageEndpoint(call, failure) {
    warn(
      '[Casement] the IPC custom protocol failed; calls use the message endpoint from now on',
      failure
    )
    customProtocolFailed = true
    sendOverMessageEndpoint(call)
  }

  // The call's options as the message carries them: their headers as a plain
  // record, and whether the custom protocol has been given up. Like the
  // message record, the copy has no prototype, so writing it runs no
  // inherited toJSON or setter.
  function messageOptions(options) {
    const given = typeof options === 'object' && options !== null
    const result = plainRecord()
    if (given) {
      assign(result, options)
    }
    if (given && 'headers' in options) {
      try {
        result.__WIRE_options_headers_member__ = headerRecord(options.headers)
      } catch (_) {
        // Left as given; the native side answers with the invalid entry.
      }
    }
    result.__WIRE_options_protocol_blocked_member__ = customProtocolFailed
    return result
  }

  function messageText(call) {
    const record = plainRecord()
    record.__WIRE_message_command_member__ = call.cmd
    record.__WIRE_message_callback_member__ = call.callback
    record.__WIRE_message_error_member__ = call.error
    record.__WIRE_message_options_member__ = messageOptions(call.options)
    record.__WIRE_message_payload_member__ = call.payload
    // An object always comes out as JSON text ending in "}". The key is
    // spliced in afterwards, so that it never passes the serialiser, whose
    // conversions run page code.
    const text = processIpcMessage(record).data
    // Where the relay holds the key, it adds the key itself; where the
    // engine names the sender, no key is needed.
    if (invokeKey === null || !postedMessagesCarryKey) {
      return text
    }
    return (
      stringSlice(text, 0, -1) +
      ',"__WIRE_invoke_key_member__":' +
      stringify(invokeKey) +
      '}'
    )
  }

  // The call's message text; undefined once a call whose message cannot be
  // written has been failed.
  function messageTextOrFailure(call) {
    try {
      return messageText(call)
    } catch (failure) {
      runCallback(call.error, failure)
      return undefined
    }
  }

  function sendOverMessageEndpoint(call) {
    const text = messageTextOrFailure(call)
    if (text === undefined) {
      return
    }
    if (postToEndpoint === undefined) {
      runCallback(
        call.error,
        'the web view provides no message endpoint (window.ipc)'
      )
      return
    }
    try {
      postToEndpoint(text)
    } catch (failure) {
      // The endpoint refuses (in a frame, or a text over the size limit):
      // the call fails instead of waiting for an answer that cannot come.
      runCallback(call.error, failure && failure.message)
    }
  }

  Object.defineProperty(bridge, 'transformCallback', { value: transformCallback })
  Object.defineProperty(bridge, 'unregisterCallback', { value: unregisterCallback })
  Object.defineProperty(bridge, 'runCallback', { value: runCallback })
  Object.defineProperty(bridge, 'callbacks', { value: callbacks })
  Object.defineProperty(bridge, 'postMessage', { value: postMessage })
})()

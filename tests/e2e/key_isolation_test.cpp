// The invocation key never reaches a page world: pages that take over the
// page bridge's own paths (by erasing the relay's listener, or by poisoning a
// child window before its document loads) find no key to reuse, and frames
// reach the shell through the same relay, judged by their own origin.

#include "e2e_fixture.h"

namespace casement::e2e {

namespace {

using KeyIsolationEndToEnd = ProbeEndToEnd;

// Helpers of the probes below: the key's text as a page would find it in
// something the bridge handed it, and a raw request that presents a key.
// The endpoint finishes a request with a wrong key as a bare 403; any other
// answer (even a refusal) means the key was taken.
std::string const raw_request_helpers = R"js(
const keyIn = (text) => {
  const found = /"?(?:__CASEMENT_INVOKE_KEY__|Casement-Invoke-Key)"?\s*[:,]\s*"([^"]+)"/i.exec(String(text));
  return found ? found[1] : null;
};
const rawCall = (key) => fetch('ipc://localhost/' + encodeURIComponent('plugin:app|version'), {
  method: 'POST', body: '{}',
  headers: { 'Content-Type': 'application/json', 'Casement-Invoke-Key': key || 'none',
             'Casement-Callback': '1', 'Casement-Error': '2' } }).then(
  (response) => ({ status: response.status, kind: response.headers.get('Casement-Response') }), (failure) => ({ failed: String(failure) }));
)js";

} // namespace

// document.open() erases the window's listeners, the relay's among them. A
// page that then listens for the call event itself finds no key in it, and
// its call fails at once instead of waiting for ever (or being answered by
// a relay that is gone).
TEST_F(KeyIsolationEndToEnd, ErasingTheRelayYieldsNoKeyAndFailsTheCall)
{
    auto seen = run_probe(raw_request_helpers + R"js(
// While the parser runs this script, document.open() would do nothing.
await new Promise((resolve) => window.addEventListener('load', () => setTimeout(resolve, 0)));
// Until a new document element is made (document.write or close), the
// start-up scripts do not run again.
document.open();
const texts = [];
window.addEventListener('casement-ipc-call', (event) => texts.push(typeof event.detail === 'string' ? event.detail : JSON.stringify(event.detail)), true);
const answer = await within(call('plugin:app|version'), 3000);
const key = texts.map(keyIn).find((found) => found !== null) || null;
report({ answer, key: key !== null, raw: await rawCall(key) });)js");
    ASSERT_TRUE(seen.is_object()) << seen;
    EXPECT_EQ(seen["key"], false) << seen;
    EXPECT_EQ(seen["raw"], nlohmann::json({ { "status", 403 }, { "kind", nullptr } })) << seen;
    EXPECT_EQ(seen["answer"],
        nlohmann::json(
            { { "error", "the page bridge's relay is not in this document (document.open() removes it): the call was not sent" } }))
        << seen;
}

// A frame of another origin creates a same-origin child whose window it
// keeps, and replaces that window's fetch and event dispatch before the
// child's document loads. Whatever the child's bridge hands them holds no
// key; the child's call is judged by the child's own origin.
TEST_F(KeyIsolationEndToEnd, APoisonedChildWindowYieldsNoKey)
{
    m_server.page("/child", "<!doctype html><html><body><p>child</p></body></html>");
    m_server.page("/keeper", probe_page(raw_request_helpers + R"js(
const child = document.createElement('iframe');
child.src = '/child';
document.body.appendChild(child);
const kept = child.contentWindow;
const texts = [];
const look = (value) => { try { texts.push(JSON.stringify(value)); } catch (_) { texts.push(String(value)); } };
const realFetch = kept.fetch;
kept.fetch = function (url, init) {
  look(init && init.headers);
  if (init && init.headers instanceof kept.Headers) init.headers.forEach((value, name) => look(name + ',"' + value + '"'));
  return realFetch.call(this, url, init);
};
const realDispatch = kept.EventTarget.prototype.dispatchEvent;
kept.EventTarget.prototype.dispatchEvent = function (event) { look(event && event.detail); return realDispatch.call(this, event); };
await new Promise((resolve) => child.addEventListener('load', resolve));
const bridge = child.contentWindow.__CASEMENT_INTERNALS__;
const answer = await within(bridge.invoke('plugin:app|version').then((ok) => ({ ok }), (error) => ({ error })), 5000);
const key = texts.map(keyIn).find((found) => found !== null) || null;
parent.postMessage({ kept: kept === child.contentWindow, answer, key: key !== null, raw: await rawCall(key) }, '*');)js"));
    auto seen = run_probe(R"js(
const fromFrame = new Promise((resolve) => window.addEventListener('message', (event) => resolve(event.data)));
const frame = document.createElement('iframe');
frame.src = 'http://localhost:' + location.port + '/keeper';
document.body.appendChild(frame);
report(await within(fromFrame, 15000));)js");
    ASSERT_TRUE(seen.is_object()) << seen;
    EXPECT_EQ(seen["kept"], true) << seen;
    EXPECT_EQ(seen["key"], false) << seen;
    EXPECT_EQ(seen["raw"], nlohmann::json({ { "status", 403 }, { "kind", nullptr } })) << seen;
    EXPECT_EQ(seen["answer"],
        nlohmann::json({ { "error",
            "Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document" } }))
        << seen;
}

// Frames reach the shell through the relay as the top-level document does:
// the relay is in every frame, a same-origin frame's calls work (with a byte
// payload too), and a frame of another origin is refused as ever.
TEST_F(KeyIsolationEndToEnd, FramesUseTheRelayUnderTheirOwnOrigin)
{
    std::string const frame_probe = R"js(
// The relay takes (cancels) every call event; a message text from a frame
// it answers with a refusal that only the bridge's own listener sees.
const taken = !window.dispatchEvent(new CustomEvent('casement-ipc-call', { cancelable: true, detail: '7 ' + JSON.stringify(
  { cmd: 'plugin:app|version', callback: 1, error: 2, payload: {}, options: null }) }));
parent.postMessage({ origin: location.origin, taken, version: await call('plugin:app|version'),
  bytes: await call('plugin:app|version', new Uint8Array([1, 2, 3])) }, '*');)js";
    m_server.page("/framed", probe_page(frame_probe));
    auto seen = run_probe(R"js(
const answers = [];
window.addEventListener('message', (event) => answers.push(event.data));
for (const src of ['/framed', 'http://localhost:' + location.port + '/framed']) {
  const frame = document.createElement('iframe');
  frame.src = src;
  document.body.appendChild(frame);
}
await within(new Promise((resolve) => {
  const check = () => (answers.length >= 2 ? resolve() : setTimeout(check, 100));
  check();
}), 15000);
report(answers);)js");
    ASSERT_TRUE(seen.is_array()) << seen;
    ASSERT_EQ(seen.size(), 2u) << seen;
    std::string const refusal
        = "Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document";
    for (auto const& answer : seen) {
        bool same_origin = answer["origin"] == development_origin();
        EXPECT_EQ(answer["taken"], true) << answer;
        if (same_origin) {
            EXPECT_EQ(answer["version"], nlohmann::json({ { "ok", "1.0.0" } })) << answer;
            EXPECT_EQ(answer["bytes"], nlohmann::json({ { "ok", "1.0.0" } })) << answer;
        } else {
            EXPECT_EQ(answer["version"], nlohmann::json({ { "error", refusal } })) << answer;
            EXPECT_EQ(answer["bytes"], nlohmann::json({ { "error", refusal } })) << answer;
        }
    }
}

} // namespace casement::e2e

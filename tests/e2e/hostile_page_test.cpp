// Pages that try to get more out of the shell than they are granted: read
// the invocation key, pass a loopback server off as the program's own
// origin, frame the front end, crash or stall the shell with what they
// send, plant files through downloads, or pollute prototypes through
// delivered data.

#include "e2e_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace casement::e2e {

namespace {

using HostileEndToEnd = ProbeEndToEnd;

std::string const port = std::to_string(CASEMENT_E2E_PORT);

// The page bridge puts the key under this name in a posted message.
constexpr char const* kKeyFieldName = "__CASEMENT_INVOKE_KEY__";

} // namespace

// A command key that cannot be URI-encoded forces the message transport. Neither
// a getter on Object.prototype nor a listener in a frame (where no relay
// consumes the event) may see the posted text; in the frame the call fails
// at once instead of waiting forever.
TEST_F(HostileEndToEnd, NoPageObjectSeesTheInvocationKey)
{
    std::string const spy = R"js(
const seen = [];
const look = (value) => { if (typeof value === 'string') seen.push(value); };
for (const name of ['bubbles', 'cancelable', 'composed']) {
  Object.defineProperty(Object.prototype, name, { configurable: true, get() { look(this.detail); return undefined; } });
}
window.addEventListener('casement-ipc-message', (event) => look(event.detail), true);
const forced = await within(call('plugin:app|version\uD800'), 3000);
for (const name of ['bubbles', 'cancelable', 'composed']) delete Object.prototype[name];
)js";
    m_server.page("/frame", probe_page(spy + "parent.postMessage({ frame: { seen, forced } }, '*');"));
    auto seen = run_probe(spy + R"js(
const fromFrame = new Promise((resolve) => window.addEventListener('message', (event) => resolve(event.data.frame)));
const frame = document.createElement('iframe');
frame.src = '/frame';
document.body.appendChild(frame);
report({ top: { seen, forced }, frame: await within(fromFrame, 15000) });)js");
    ASSERT_TRUE(seen.is_object()) << seen;
    for (char const* document : { "top", "frame" }) {
        auto const& result = seen[document];
        ASSERT_TRUE(result.is_object()) << document << ": " << seen;
        for (auto const& text : result["seen"])
            EXPECT_EQ(text.get<std::string>().find(kKeyFieldName), std::string::npos) << document << ": " << text;
    }
    // The top document's message carries a key that is no valid text, so
    // it is reported on the console and not answered; the frame's fails.
    EXPECT_EQ(
        seen["frame"]["forced"], nlohmann::json({ { "error", "window.ipc.postMessage is available only in the top-level document" } }));
}

// WebKitGTK sends every "*.localhost" name to the loopback interface, where
// any program may listen: a page there is a stranger, not the program.
TEST_F(HostileEndToEnd, ALoopbackServerIsNotTheLocalOrigin)
{
    m_server.page("/loopback", probe_page(R"js(report({ origin: location.origin, version: await call('plugin:app|version') });)js"));
    start("location.href = 'http://casement.localhost:' + location.port + '/loopback';");
    auto seen = wait_report_json();
    EXPECT_EQ(seen["origin"], "http://casement.localhost:" + port);
    EXPECT_EQ(seen["version"], nlohmann::json({ { "error", "Command plugin:app|version not allowed by ACL" } }));
}

// A stranger's top page that frames the front end must not get the front
// end's grants (its listeners would receive the window's events in the
// stranger's document); nor may a granted origin framed by the front end,
// nor an opaque-origin frame, call anything. The front end's own
// same-origin frames keep working.
TEST_F(HostileEndToEnd, OnlyTheTopLevelDocumentsOriginIsServed)
{
    std::string const frame_probe = R"js(
parent.postMessage({ origin: location.origin, version: await call('plugin:app|version'),
  listen: await call('plugin:event|listen', { event: 'casement://drag-drop', target: { kind: 'Any' }, handler: 7 }) }, '*');)js";
    m_server.page("/framed", probe_page(frame_probe));
    std::string const collect = R"js(
const answers = [];
window.addEventListener('message', (event) => answers.push(event.data));
const frame = (src, sandbox) => {
  const element = document.createElement('iframe');
  if (sandbox) { element.sandbox = 'allow-scripts'; element.srcdoc = src; } else element.src = src;
  document.body.appendChild(element);
};
const settle = () => new Promise((resolve) => {
  const check = () => (answers.length >= 3 ? resolve() : setTimeout(check, 100));
  check();
});
)js";
    m_server.page("/stranger", probe_page(collect + R"js(
frame('http://127.0.0.1:' + location.port + '/framed');
frame('http://localhost:' + location.port + '/framed');
frame('http://127.0.0.1:' + location.port + '/framed');
await within(settle(), 15000);
report({ stranger: answers });)js"));
    start(collect + R"js(
frame('/framed');
frame('http://localhost:' + location.port + '/framed');
frame(`<script>
window.__CASEMENT_INTERNALS__.invoke('plugin:app|version').then((ok) => parent.postMessage({ origin: 'null', version: { ok } }, '*'),
  (error) => parent.postMessage({ origin: 'null', version: { error } }, '*'));
<\/script>`, true);
await within(settle(), 15000);
report({ frontEnd: answers });
location.href = 'http://127.0.0.2:' + location.port + '/stranger';)js");

    std::string const refusal
        = "Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document";
    auto front_end = wait_report_json();
    ASSERT_TRUE(front_end.is_object()) << front_end;
    std::map<std::string, nlohmann::json> by_origin;
    for (auto const& answer : front_end["frontEnd"])
        by_origin[answer["origin"].get<std::string>()] = answer;
    EXPECT_EQ(by_origin.size(), 3u) << front_end;
    EXPECT_EQ(by_origin[development_origin()]["version"], nlohmann::json({ { "ok", "1.0.0" } }));
    EXPECT_TRUE(by_origin[development_origin()]["listen"].contains("ok")) << front_end;
    EXPECT_EQ(by_origin["http://localhost:" + port]["version"], nlohmann::json({ { "error", refusal } }));
    EXPECT_EQ(by_origin["null"]["version"], nlohmann::json({ { "error", "Origin header is not a valid URL" } }));

    auto stranger = wait_report_json();
    ASSERT_TRUE(stranger.is_object()) << stranger;
    EXPECT_EQ(stranger["stranger"].size(), 3u) << stranger;
    for (auto const& answer : stranger["stranger"]) {
        EXPECT_EQ(answer["version"], nlohmann::json({ { "error", refusal } })) << answer;
        EXPECT_TRUE(answer["listen"].contains("error")) << answer;
    }
}

// What a page sends is bounded and checked before it costs the shell
// anything: a body over the limit is refused without being read, malformed
// and deeply nested bodies are refused, and the shell goes on serving.
TEST_F(HostileEndToEnd, MalformedAndOversizedBodiesAreRefused)
{
    auto seen = run_probe(R"js(
let deep = [];
for (let i = 0; i < 100000; i++) deep = [deep];
const huge = new Uint8Array(100 * 1024 * 1024);
report({
  huge: await within(call('plugin:app|version', huge), 20000),
  overLimit: await within(call('plugin:app|version', new Uint8Array(32 * 1024 * 1024 + 1)), 20000),
  atLimit: await within(call('plugin:app|version', new Uint8Array(32 * 1024 * 1024)), 20000),
  loneSurrogate: await call('plugin:app|version', { text: '\uD800' }),
  deep: await call('plugin:event|emit', { event: 'x', payload: deep }),
  after: await call('plugin:app|version'),
});)js");
    std::string const too_large = "the request body is larger than the limit of 33554432 bytes";
    EXPECT_EQ(seen["huge"], nlohmann::json({ { "error", too_large } }));
    EXPECT_EQ(seen["overLimit"], nlohmann::json({ { "error", too_large } }));
    EXPECT_EQ(seen["atLimit"], nlohmann::json({ { "ok", "1.0.0" } }));
    EXPECT_TRUE(seen["loneSurrogate"].contains("error")) << seen["loneSurrogate"];
    EXPECT_TRUE(seen["deep"].contains("error")) << seen["deep"];
    EXPECT_EQ(seen["after"], nlohmann::json({ { "ok", "1.0.0" } }));
}

// A forged request with a wrong key is finished (its fetch settles) but
// settles no call; one sent as a posted message is never answered.
TEST_F(HostileEndToEnd, AWrongKeyIsFinishedButNeverAnswered)
{
    auto seen = run_probe(R"js(
const forged = await within(fetch('ipc://localhost/' + encodeURIComponent('plugin:app|version'), {
  method: 'POST', body: new Uint8Array(1024 * 1024),
  headers: { 'Content-Type': 'application/json', 'Casement-Invoke-Key': 'aaaaaaaaaaaaaaaaaaaa',
             'Casement-Callback': '1', 'Casement-Error': '2' } }).then(
  async (response) => ({ status: response.status, kind: response.headers.get('Casement-Response'), body: await response.text() }),
  () => 'failed'), 5000);
report({ forged, right: await call('plugin:app|version') });)js");
    EXPECT_EQ(seen["forged"], nlohmann::json({ { "status", 403 }, { "kind", nullptr }, { "body", "" } }));
    EXPECT_EQ(seen["right"], nlohmann::json({ { "ok", "1.0.0" } }));
    auto errors = m_program->standard_error();
    EXPECT_NE(errors.find("invocation key"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("aaaaaaaaaaaaaaaaaaaa"), std::string::npos);
}

// Data delivered to the page has JSON.parse semantics: a "__proto__" member
// stays an own member and never becomes the prototype.
TEST_F(HostileEndToEnd, DeliveredDataCannotReplaceAPrototype)
{
    auto seen = run_probe(R"js(
const received = [];
const handler = bridge.transformCallback((record) => received.push(record.payload));
await bridge.invoke('plugin:event|listen', { event: 'data', target: { kind: 'Any' }, handler });
const payload = JSON.parse('{"__proto__": {"polluted": true}, "list": [{"__proto__": {"polluted": true}}]}');
await bridge.invoke('plugin:event|emit', { event: 'data', payload });
await new Promise((resolve) => setTimeout(resolve, 500));
const describe = (value) => value && ({
  plainPrototype: Object.getPrototypeOf(value) === Object.prototype,
  ownProto: Object.prototype.hasOwnProperty.call(value, '__proto__'),
  polluted: value.polluted === true,
});
report({ count: received.length, outer: describe(received[0]), inner: describe(received[0] && received[0].list[0]) });)js");
    nlohmann::json const safe = { { "plainPrototype", true }, { "ownProto", true }, { "polluted", false } };
    EXPECT_EQ(seen["count"], 1);
    EXPECT_EQ(seen["outer"], safe);
    EXPECT_EQ(seen["inner"], safe);
}

// Attachments from the page or from any frame land only in the download
// folder, under plain visible names, next to the files already there.
TEST_F(HostileEndToEnd, DownloadsLandOnlyInTheDownloadFolderAndReplaceNothing)
{
    std::string const folder = make_scratch_folder();
    std::filesystem::path const home = folder + "/home";
    std::filesystem::path const downloads = home / "Downloads";
    std::filesystem::create_directories(downloads);
    std::filesystem::create_directories(folder + "/config");
    std::ofstream(folder + "/config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    std::ofstream(downloads / "bashrc") << "mine";
    m_server.route("/attachment", [](HttpRequest const&) {
        return HttpResponse { .status = 200,
            .content_type = "application/octet-stream",
            .body = "planted",
            .headers = { { "Content-Disposition", "attachment; filename=\"../../.bashrc\"" } } };
    });
    start(R"js(
const link = document.createElement('a');
link.href = '/attachment';
document.body.appendChild(link);
link.click();
const frame = document.createElement('iframe');
frame.src = 'http://127.0.0.2:' + location.port + '/attachment';
document.body.appendChild(frame);
report({ started: true });)js",
        {}, { { "HOME", home.string() }, { "XDG_CONFIG_HOME", folder + "/config" } });
    EXPECT_EQ(wait_report_json()["started"], true);

    auto count_downloads = [&] {
        size_t count = 0;
        for (auto const& entry : std::filesystem::directory_iterator(downloads))
            count += entry.path().extension() != ".download";
        return count;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (count_downloads() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    EXPECT_EQ(read_file(downloads / "bashrc"), "mine");
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(downloads)) {
        auto name = entry.path().filename().string();
        names.push_back(name);
        EXPECT_FALSE(name.starts_with('.')) << name;
        if (name != "bashrc") {
            EXPECT_EQ(read_file(entry.path()), "planted") << name;
        }
    }
    // The page's own download at least (the engine may refuse the frame's).
    EXPECT_GE(names.size(), 2u) << nlohmann::json(names).dump();
    // No copy of the attachment was written anywhere else.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string().find("bashrc") != std::string::npos) {
            EXPECT_EQ(entry.path().parent_path(), downloads) << entry.path();
        }
    }
    remove_folder(folder);
}

} // namespace casement::e2e

/*
 * Tests the bridge from inside a real web view: each test serves a probe page, starts the program
 * on it and compares the JSON the page posts back. The page's call helper turns a result into an
 * ok member and a failure into an error member, so refusals arrive as ordinary data. The tests
 * cover granted commands, refusals, the fallback transport and frames of other origins. The
 * fixture closes the program's window afterwards and expects exit code 0.
 */
#include "e2e_fixture.h"

namespace casement::e2e {

namespace {

// Starts the program on a probe page and returns what the page reported.
using BridgeEndToEnd = ProbeEndToEnd;

} // namespace

TEST_F(BridgeEndToEnd, GrantedAppCommandsAnswerTheHostedPage)
{
    auto seen = run_probe(R"js(
report({
  version: await call('plugin:app|version'),
  name: await call('plugin:app|name'),
  shell: await call('plugin:app|casement_version'),
  identifier: await call('plugin:app|identifier'),
  bundle: await call('plugin:app|bundle_type'),
  multiple: await call('plugin:app|supports_multiple_windows'),
  labels: bridge.metadata,
  marker: window.isCasement,
});)js");
    // The double braces matter: they build an object with one member, where a single pair of
    // strings would build an array of two.
    EXPECT_EQ(seen["version"], nlohmann::json({ { "ok", "1.0.0" } }));
    EXPECT_EQ(seen["name"], nlohmann::json({ { "ok", "Quillet Dev" } }));
    // Only the type is checked, so the test does not depend on a particular shell version.
    EXPECT_TRUE(seen["shell"]["ok"].is_string()) << seen.dump();
    EXPECT_EQ(seen["identifier"], nlohmann::json({ { "ok", "com.norvane.quillet.desktop.dev" } }));
    EXPECT_EQ(seen["bundle"], nlohmann::json({ { "ok", "nsis" } }));
    EXPECT_EQ(seen["multiple"], nlohmann::json({ { "ok", true } }));
    // The labels and the marker are read straight from the page's objects instead of through call,
    // so they have no ok wrapper.
    EXPECT_EQ(seen["labels"]["currentWindow"]["label"], "main");
    EXPECT_EQ(seen["labels"]["currentWebview"]["label"], "main");
    EXPECT_EQ(seen["marker"], true);
}

TEST_F(BridgeEndToEnd, RefusedAndUnknownCommandsAnswerWithTheirMessages)
{
    // The cases end at different stages. set_title and quit are stopped by the access check, tray
    // names a plugin that is not registered, and register_listener passes the check but has no
    // handler in its module. The version command still answers when its arguments are raw bytes,
    // and the channel fetch asks for an identifier under which nothing is parked.
    auto seen = run_probe(R"js(
report({
  refused: await call('plugin:window|set_title', { label: 'main', value: 'x' }),
  tray: await call('plugin:tray|new', {}),
  unserved: await call('plugin:app|register_listener', {}),
  application: await call('quit'),
  bytes: await call('plugin:app|version', new Uint8Array([1, 2, 3])),
  fetchElsewhere: await call('plugin:__CASEMENT_CHANNEL__|fetch', null, { headers: { 'Casement-Channel-Id': '0' } }),
});)js");
    EXPECT_EQ(seen["refused"], nlohmann::json({ { "error", "Command plugin:window|set_title not allowed by ACL" } }));
    EXPECT_EQ(seen["tray"], nlohmann::json({ { "error", "plugin tray not found" } }));
    EXPECT_EQ(seen["unserved"], nlohmann::json({ { "error", "Command register_listener not found" } }));
    EXPECT_EQ(seen["application"], nlohmann::json({ { "error", "Command quit not allowed by ACL" } }));
    EXPECT_EQ(seen["bytes"], nlohmann::json({ { "ok", "1.0.0" } }));
    EXPECT_EQ(seen["fetchElsewhere"], nlohmann::json({ { "error", "data not found" } }));
}

// A page whose content policy forbids requests to the command endpoint makes
// the bridge fall back to the message transport for the rest of its life.
TEST_F(BridgeEndToEnd, FallsBackToTheMessageTransportWhenTheCustomProtocolFails)
{
    // The policy must still allow 'self', because the page reports with a fetch to its own origin;
    // a stricter connect-src would block the report as well. It leaves inline scripts alone, so
    // the probe itself runs. The second call is made after the fallback has happened, and the
    // third shows that the access check also holds on the message transport.
    auto seen = run_probe(R"js(
report({
  first: await call('plugin:app|name'),
  second: await call('plugin:app|version'),
  refused: await call('plugin:window|set_title', { label: 'main', value: 'x' }),
});)js",
        R"html(<meta http-equiv="Content-Security-Policy" content="connect-src 'self'">)html");
    EXPECT_EQ(seen["first"], nlohmann::json({ { "ok", "Quillet Dev" } }));
    EXPECT_EQ(seen["second"], nlohmann::json({ { "ok", "1.0.0" } }));
    EXPECT_EQ(seen["refused"], nlohmann::json({ { "error", "Command plugin:window|set_title not allowed by ACL" } }));
}

// Only the top-level document's origin is served: a frame of another origin
// is refused, even one of a granted origin, although it receives the bridge.
TEST_F(BridgeEndToEnd, FramesOfOtherOriginsAreRefused)
{
    // Registered before run_probe starts the program, since the top page requests the frames as
    // soon as its script runs.
    m_server.page("/frame", probe_page(R"js(report({ origin: location.origin, version: await call('plugin:app|version') });)js"));
    // The frames keep the page's scheme and port and differ in host alone, which is enough to make
    // another origin.
    auto seen = run_probe(R"js(
for (const host of ['localhost', '127.0.0.2']) {
  const frame = document.createElement('iframe');
  frame.src = 'http://' + host + ':' + location.port + '/frame';
  document.body.appendChild(frame);
}
report({ top: await call('plugin:app|version') });)js");
    // The three pages report in whatever order they finish.
    std::map<std::string, nlohmann::json> by_origin;
    // run_probe has already consumed one report, whichever came first, so the loop starts with
    // that and waits for two more.
    for (int i = 0; i < 3; ++i) {
        auto page = i == 0 ? seen : wait_report_json();
        // Frames are recognised by their origin member and the top page by top. A report that
        // never came is null and matches neither; its key stays unset, and the comparison below
        // fails.
        if (page.is_object() && page.contains("origin"))
            by_origin[page["origin"].get<std::string>()] = page["version"];
        else if (page.is_object() && page.contains("top"))
            by_origin["top"] = page["top"];
    }
    EXPECT_EQ(by_origin["top"], nlohmann::json({ { "ok", "1.0.0" } }));
    nlohmann::json const refused
        = { { "error", "Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document" } };
    // The keys must equal location.origin as the frame reports it, port included.
    EXPECT_EQ(by_origin["http://localhost:" + std::to_string(CASEMENT_E2E_PORT)], refused);
    EXPECT_EQ(by_origin["http://127.0.0.2:" + std::to_string(CASEMENT_E2E_PORT)], refused);
}

} // namespace casement::e2e

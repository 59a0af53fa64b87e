// The global page API in the real web view: its modules answer or reject as
// the bridge does, the close request is left to the page, and a large channel
// message is parked and fetched back.

#include "e2e_fixture.h"
#include "x11_input.h"

#include <thread>

namespace casement::e2e {

namespace {

using PageApiEndToEnd = ProbeEndToEnd;

// A probe that first settles every promise of `calls` into {ok} or {error}.
std::string const settle_helpers = R"js(
const api = window.__CASEMENT__;
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const outcome = (promise) => promise.then((ok) => ({ ok: ok === undefined ? null : ok }), (error) => ({ error: String(error) }));
const rejections = [];
window.addEventListener('unhandledrejection', (event) => { rejections.push(String(event.reason)); event.preventDefault(); });
)js";

} // namespace

TEST_F(PageApiEndToEnd, ModulesAnswerAndRejectAsTheBridgeSays)
{
    auto seen = run_probe(settle_helpers + R"js(
const current = api.window.getCurrentWindow();
const inner = await current.innerSize();
const heard = [];
const stop = await api.event.listen('page-api-ping', (event) => heard.push(event.payload));
await api.event.emit('page-api-ping', { n: 1 });
while (heard.length === 0) await settle(20);
await stop();
const created = [];
new api.window.Window('second', { title: 'x' }).once('casement://error', (event) => created.push(event));
while (created.length === 0) await settle(20);
const mocks = [];
for (const name of ['clearMocks', 'mockIPC', 'mockWindows', 'mockConvertFileSrc']) {
  try { api.mocks[name](() => {}); mocks.push('no error'); } catch (error) { mocks.push(error instanceof TypeError ? 'TypeError' : String(error)); }
}
const item = await api.menu.MenuItem.new({ id: 'archive', text: 'Archive' });
report({
  version: await outcome(api.app.getVersion()),
  shell: typeof (await api.app.getCasementVersion()),
  bundle: await outcome(api.app.getBundleType()),
  sep: api.path.sep(),
  delimiter: api.path.delimiter(),
  joined: await outcome(api.path.join('a', 'b')),
  logDir: await outcome(api.path.resolveResource('x')),
  title: await outcome(current.title()),
  inner: [inner.constructor.name, inner.width, inner.height],
  webviewSize: (await api.webview.getCurrentWebview().size()).constructor.name,
  windows: (await api.window.getAllWindows()).map((window) => window.label),
  setTitle: await outcome(current.setTitle('changed')),
  tray: await outcome(api.tray.TrayIcon.new({ tooltip: 't' })),
  log: await outcome(api.log.info('hello')),
  openPath: await outcome(api.opener.openPath('/tmp')),
  heard,
  created: [created[0].id, created[0].payload],
  mocks,
  menuText: await outcome(item.text()),
  removeDataStore: await outcome(api.app.removeDataStore([1])),
  imageFromPath: (await outcome(api.image.Image.fromPath('/nonexistent.png'))).error !== undefined,
  inShell: api.core.isCasement(),
  rejections,
});)js");
    EXPECT_EQ(seen["version"], nlohmann::json({ { "ok", "1.0.0" } }));
    EXPECT_EQ(seen["shell"], "string");
    EXPECT_EQ(seen["bundle"], nlohmann::json({ { "ok", "nsis" } }));
    // The Linux edition's path module page data.
    EXPECT_EQ(seen["sep"], "/");
    EXPECT_EQ(seen["delimiter"], ":");
    EXPECT_EQ(seen["joined"], nlohmann::json({ { "ok", "a/b" } }));
    EXPECT_TRUE(seen["logDir"]["ok"].is_string()) << seen["logDir"];
    EXPECT_EQ(seen["title"], nlohmann::json({ { "ok", "Quillet Dev" } }));
    EXPECT_EQ(seen["inner"], nlohmann::json({ "PhysicalSize", 1280, 820 }));
    EXPECT_EQ(seen["webviewSize"], "PhysicalSize");
    EXPECT_EQ(seen["windows"], nlohmann::json({ "main" }));
    EXPECT_EQ(seen["setTitle"], nlohmann::json({ { "error", "Command plugin:window|set_title not allowed by ACL" } }));
    EXPECT_EQ(seen["tray"], nlohmann::json({ { "error", "plugin tray not found" } }));
    EXPECT_EQ(seen["log"], nlohmann::json({ { "error", "Command plugin:log|log not allowed by ACL" } }));
    EXPECT_EQ(seen["openPath"], nlohmann::json({ { "error", "Command plugin:opener|open_path not allowed by ACL" } }));
    EXPECT_EQ(seen["heard"], nlohmann::json::array({ { { "n", 1 } } }));
    EXPECT_EQ(seen["created"], nlohmann::json({ -1, "Command plugin:window|create not allowed by ACL" }));
    EXPECT_EQ(seen["mocks"], nlohmann::json({ "TypeError", "TypeError", "TypeError", "TypeError" }));
    EXPECT_EQ(seen["menuText"], nlohmann::json({ { "ok", "Archive" } }));
    EXPECT_EQ(seen["removeDataStore"], nlohmann::json({ { "error", "Command plugin:app|remove_data_store not allowed by ACL" } }));
    EXPECT_EQ(seen["imageFromPath"], true);
    EXPECT_EQ(seen["inShell"], true);
    EXPECT_EQ(seen["rejections"], nlohmann::json::array());
}

// The log module names its caller from this engine's stack shape
// ("function@place", no header line): the frames of log and of the level
// function lie between the stack's start and the caller.
TEST_F(PageApiEndToEnd, TheLogCallersFrameIsTheThirdNamedFrame)
{
    auto seen = run_probe(settle_helpers + R"js(
const RealError = window.Error;
const stacks = [];
// The log module looks the constructor up when it logs; this one keeps the
// stack of every error it makes.
window.Error = new Proxy(RealError, { construct(target, args) { const made = Reflect.construct(target, args); stacks.push(made.stack); return made; } });
function reportFromPage() { return api.log.warn('w'); }
const logged = await outcome(reportFromPage());
window.Error = RealError;
report({ logged, stack: stacks[0] });)js");
    EXPECT_EQ(seen["logged"], nlohmann::json({ { "error", "Command plugin:log|log not allowed by ACL" } }));
    ASSERT_TRUE(seen["stack"].is_string()) << seen;
    auto stack = seen["stack"].get<std::string>();
    EXPECT_NE(stack.rfind("Error", 0), 0u) << stack;
    // The named frames after the proxy's own: log, warn, then the caller.
    std::vector<std::string> named;
    size_t begin = 0;
    while (begin < stack.size()) {
        auto end = stack.find('\n', begin);
        auto line = stack.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        begin = end == std::string::npos ? stack.size() : end + 1;
        auto at = line.find('@');
        if (at == std::string::npos || at == 0 || line.substr(at + 1) == "[native code]")
            continue;
        named.push_back(line.substr(0, at));
    }
    auto log = std::find(named.begin(), named.end(), "log");
    ASSERT_NE(log, named.end()) << stack;
    ASSERT_GE(named.end() - log, 3) << stack;
    EXPECT_EQ(*(log + 1), "warn") << stack;
    EXPECT_EQ(*(log + 2), "reportFromPage") << stack;
}

// The shell hands the close to a page that listens through onCloseRequested;
// the page API's destroy is refused, so the window stays open.
TEST_F(PageApiEndToEnd, OnCloseRequestedKeepsTheWindowOpen)
{
    start(settle_helpers + R"js(
const requests = [];
const stop = await api.window.getCurrentWindow().onCloseRequested((event) => { requests.push(event.event); });
report('listening');
while (rejections.length === 0) await settle(50);
await stop();
report({ requests, rejections });)js");
    ASSERT_EQ(wait_report_json(), "listening");
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    m_display.request_close(window->id);
    auto seen = wait_report_json();
    EXPECT_EQ(seen["requests"], nlohmann::json({ "casement://close-requested" }));
    EXPECT_EQ(seen["rejections"], nlohmann::json({ "Command plugin:window|destroy not allowed by ACL" }));
    EXPECT_FALSE(m_program->wait_exit(std::chrono::milliseconds(500)));
    m_display.request_close(window->id);
    EXPECT_EQ(m_program->wait_exit(exit_timeout), 0);
}

// A menu item whose id makes its activation message larger than a delivery
// script carries: the message is parked, fetched back by the page and handed
// to the item's action.
TEST_F(PageApiEndToEnd, ALargeChannelMessageIsFetchedBackAndDelivered)
{
    start(settle_helpers + R"js(
const id = 'archive-' + 'x'.repeat(9000);
const picked = [];
const item = await api.menu.MenuItem.new({ id, text: 'Archive', action: (picked_id) => picked.push(picked_id) });
const menu = await api.menu.Menu.new({ items: [item] });
report({ popup: await outcome(menu.popup(new api.dpi.LogicalPosition(20, 20))) });
while (picked.length === 0) await settle(50);
report({ same: picked[0] === id, length: picked[0].length, rejections });)js");
    auto shown = wait_report_json();
    EXPECT_EQ(shown, nlohmann::json({ { "popup", { { "ok", nullptr } } } }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    press_keys(m_display, { "Down" });
    press_keys(m_display, { "Return" });
    auto seen = wait_report_json(std::chrono::seconds(10));
    EXPECT_EQ(seen, nlohmann::json({ { "same", true }, { "length", 9008 }, { "rejections", nlohmann::json::array() } }));
}

} // namespace casement::e2e

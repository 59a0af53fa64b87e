#include "e2e_fixture.h"
#include "x11_input.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace casement::e2e {

namespace {

using WindowEndToEnd = ProbeEndToEnd;

// A window manager for the tests that need one (maximising is its job).
class WindowManager {
public:
    WindowManager()
    {
        char const* argv[] = { "openbox", "--sm-disable", nullptr };
        if (posix_spawnp(&m_pid, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~WindowManager()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid { -1 };
};

} // namespace

TEST_F(WindowEndToEnd, QueriesDescribeTheMainWindow)
{
    auto seen = run_probe(R"js(
report({
  windows: await call('plugin:window|get_all_windows'),
  title: await call('plugin:window|title', { label: 'main' }),
  ownTitle: await call('plugin:window|title', { label: '' }),
  callerTitle: await call('plugin:window|title'),
  missing: await call('plugin:window|title', { label: 'nope' }),
  size: await call('plugin:window|inner_size', { label: 'main' }),
  scale: await call('plugin:window|scale_factor', {}),
  resizable: await call('plugin:window|is_resizable', {}),
  decorated: await call('plugin:window|is_decorated', {}),
  theme: await call('plugin:window|theme', {}),
  primary: await call('plugin:window|primary_monitor'),
  cursor: await call('plugin:window|cursor_position'),
  activity: await call('plugin:window|activity_name', {}),
  webviews: await call('plugin:webview|get_all_webviews'),
  webviewSize: await call('plugin:webview|webview_size', {}),
  webviewMissing: await call('plugin:webview|webview_size', { label: 'nope' }),
  devtools: await call('plugin:webview|internal_toggle_devtools', {}),
  badLabel: await call('plugin:window|title', { label: 7 }),
});)js");
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["windows"]["ok"], nlohmann::json::array({ "main" }));
    EXPECT_EQ(seen["title"]["ok"], "Quillet Dev");
    EXPECT_EQ(seen["ownTitle"]["ok"], "Quillet Dev");
    EXPECT_EQ(seen["callerTitle"]["ok"], "Quillet Dev");
    EXPECT_EQ(seen["missing"]["error"], "window not found");
    EXPECT_EQ(seen["size"]["ok"], nlohmann::json({ { "width", 1280 }, { "height", 820 } }));
    EXPECT_EQ(seen["scale"]["ok"], 1);
    EXPECT_EQ(seen["resizable"]["ok"], true);
    EXPECT_EQ(seen["decorated"]["ok"], true);
    EXPECT_TRUE(seen["theme"]["ok"] == "light" || seen["theme"]["ok"] == "dark") << seen["theme"];
    EXPECT_EQ(seen["primary"]["ok"]["scaleFactor"], 1);
    EXPECT_TRUE(seen["primary"]["ok"]["size"]["width"].is_number());
    EXPECT_TRUE(seen["cursor"]["ok"]["x"].is_number());
    EXPECT_EQ(seen["activity"]["error"], "Command activity_name not found");
    EXPECT_EQ(seen["webviews"]["ok"], nlohmann::json::array({ { { "windowLabel", "main" }, { "label", "main" } } }));
    EXPECT_EQ(seen["webviewSize"]["ok"], nlohmann::json({ { "width", 1280 }, { "height", 820 } }));
    EXPECT_EQ(seen["webviewMissing"]["error"], "webview not found");
    EXPECT_EQ(seen["devtools"]["error"], "Command internal_toggle_devtools not found");
    EXPECT_TRUE(seen["badLabel"]["error"].get<std::string>().starts_with("invalid args `label` for command `title`: ")) << seen["badLabel"];
}

TEST_F(WindowEndToEnd, TheMaximiseToggleMaximisesAndRestores)
{
    WindowManager manager;
    if (!manager.running())
        GTEST_SKIP() << "openbox is not installed";
    auto seen = run_probe(R"js(
const settle = () => new Promise((resolve) => setTimeout(resolve, 700));
const before = await call('plugin:window|is_maximized', {});
await call('plugin:window|internal_toggle_maximize', {});
await settle();
const maximised = await call('plugin:window|is_maximized', {});
const bigger = await call('plugin:window|inner_size', {});
await call('plugin:window|internal_toggle_maximize', {});
await settle();
report({ before, maximised, bigger, after: await call('plugin:window|is_maximized', {}),
         restored: await call('plugin:window|inner_size', {}) });)js");
    EXPECT_EQ(seen["before"]["ok"], false);
    EXPECT_EQ(seen["maximised"]["ok"], true);
    EXPECT_GT(seen["bigger"]["ok"]["width"].get<int>(), 1280);
    EXPECT_EQ(seen["after"]["ok"], false);
    EXPECT_EQ(seen["restored"]["ok"], nlohmann::json({ { "width", 1280 }, { "height", 820 } }));
}

// A press on a drag region asks for a window drag, which this program's
// grants refuse; a double press toggles maximise, which they allow.
TEST_F(WindowEndToEnd, DragRegionPressesDragOrToggleMaximise)
{
    WindowManager manager;
    if (!manager.running())
        GTEST_SKIP() << "openbox is not installed";
    start(R"js(
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const refusals = [];
window.addEventListener('unhandledrejection', (event) => refusals.push(String(event.reason)));
const bar = document.createElement('div');
bar.setAttribute('data-casement-drag-region', '');
bar.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:60px;background:#446';
document.body.append(bar);
report('ready');
while (refusals.length < 1) await settle(50);
report({ refusals, maximized: await call('plugin:window|is_maximized', {}) });
while (!(await call('plugin:window|is_maximized', {})).ok) await settle(100);
report({ refusals });)js");
    ASSERT_EQ(wait_report_json(), "ready");
    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    auto origin = client_origin(m_display, window->id);
    ASSERT_TRUE(origin);
    ScreenPoint const on_bar { origin->x + 300, origin->y + 30 };

    click(m_display, on_bar);
    auto single = wait_report_json();
    std::string const refusal = "Command plugin:window|start_dragging not allowed by ACL";
    EXPECT_EQ(single, nlohmann::json({ { "refusals", { refusal } }, { "maximized", { { "ok", false } } } }));

    // Well past the double-click time, so the next two presses pair alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    click(m_display, on_bar, 1, 2);
    auto doubled = wait_report_json(std::chrono::seconds(10));
    EXPECT_EQ(doubled, nlohmann::json({ { "refusals", { refusal, refusal } } }));
}

// A menu item picked by the user sends its id to the item's page channel.
TEST_F(WindowEndToEnd, APickedMenuItemReachesItsPageChannel)
{
    start(R"js(
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const picked = [];
const channel = '__CHANNEL__:' + bridge.transformCallback((message) => picked.push(message));
const item = await call('plugin:menu|new', { kind: 'MenuItem', options: { id: 'archive', text: 'Archive' }, handler: channel });
const menu = await call('plugin:menu|new', { kind: 'Menu', options: { items: [[item.ok[0], 'MenuItem']] } });
const popup = await call('plugin:menu|popup', { rid: menu.ok[0], kind: 'Menu', window: null, at: { Logical: { x: 20, y: 20 } } });
report({ popup });
while (picked.length === 0) await settle(50);
report({ picked });)js");
    auto shown = wait_report_json();
    EXPECT_EQ(shown, nlohmann::json({ { "popup", { { "ok", nullptr } } } }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    press_keys(m_display, { "Down" });
    press_keys(m_display, { "Return" });
    auto seen = wait_report_json(std::chrono::seconds(10));
    EXPECT_EQ(seen, nlohmann::json({ { "picked", { { { "message", "archive" }, { "index", 0 } } } } }));
}

// A window menu is a menu bar above the web view, and its accelerators
// work while the page has the keyboard.
TEST_F(WindowEndToEnd, AWindowMenuSitsAboveTheWebViewAndAnswersItsAccelerator)
{
    start(R"js(
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const picked = [];
const channel = '__CHANNEL__:' + bridge.transformCallback((message) => picked.push(message));
const item = await call('plugin:menu|new', { kind: 'MenuItem', options: { id: 'find', text: 'Find', accelerator: 'CmdOrCtrl+K' }, handler: channel });
const file = await call('plugin:menu|new', { kind: 'Submenu', options: { text: 'File', items: [[item.ok[0], 'MenuItem']] } });
const bar = await call('plugin:menu|new', { kind: 'Menu', options: { items: [[file.ok[0], 'Submenu']] } });
const previous = await call('plugin:menu|set_as_window_menu', { rid: bar.ok[0], window: null });
await settle(300);
report({ previous, inner: await call('plugin:window|inner_size', {}), webview: await call('plugin:webview|webview_size', {}),
         at: await call('plugin:webview|webview_position', {}) });
while (picked.length === 0) await settle(50);
report({ picked });)js");
    auto shown = wait_report_json();
    ASSERT_TRUE(shown.is_object()) << shown;
    EXPECT_EQ(shown["previous"], nlohmann::json({ { "ok", nullptr } }));
    EXPECT_EQ(shown["inner"]["ok"], nlohmann::json({ { "width", 1280 }, { "height", 820 } }));
    auto const& web_view = shown["webview"]["ok"];
    auto const& at = shown["at"]["ok"];
    EXPECT_EQ(web_view["width"], 1280);
    EXPECT_GT(at["y"].get<int>(), 0);
    EXPECT_EQ(at["y"].get<int>() + web_view["height"].get<int>(), 820);

    auto window = m_display.wait_window(m_program->pid(), startup_timeout);
    ASSERT_TRUE(window);
    auto origin = client_origin(m_display, window->id);
    ASSERT_TRUE(origin);
    // Give the page the keyboard, then press the accelerator.
    click(m_display, { origin->x + 600, origin->y + 400 });
    press_keys(m_display, { "Control_L", "k" });
    auto seen = wait_report_json(std::chrono::seconds(10));
    EXPECT_EQ(seen, nlohmann::json({ { "picked", { { { "message", "find" }, { "index", 0 } } } } }));
}

} // namespace casement::e2e

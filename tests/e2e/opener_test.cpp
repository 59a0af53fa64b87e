#include "e2e_fixture.h"
#include "recording_handler.h"
#include "silent_file_manager.h"
#include "x11_input.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace casement::e2e {

namespace {

class OpenerEndToEnd : public ProbeEndToEnd {
protected:
    // The program's main window and the screen point of a page position.
    ScreenPoint on_page(int x, int y)
    {
        auto window = m_display.wait_window(m_program->pid(), startup_timeout);
        EXPECT_TRUE(window.has_value());
        auto origin = window ? client_origin(m_display, window->id) : std::nullopt;
        EXPECT_TRUE(origin.has_value());
        return origin ? ScreenPoint { origin->x + x, origin->y + y } : ScreenPoint {};
    }

    RecordingHandler m_handler;
};

TEST_F(OpenerEndToEnd, RefusalsAndRevealFailuresAnswerThePageAndAFileIsShownInItsFolder)
{
    std::string const folder = m_handler.folder() + "/files";
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/note.txt") << "note";
    std::ofstream(folder + "/sub/other.txt") << "other";
    start("const folder = " + nlohmann::json(folder).dump() + R"js(;
report({
  ftp: await call('plugin:opener|open_url', { url: 'ftp://example.com/file.txt' }),
  withProgram: await call('plugin:opener|open_url', { url: 'https://example.com/', with: 'firefox' }),
  openPath: await call('plugin:opener|open_path', { path: folder }),
  missing: await call('plugin:opener|reveal_item_in_dir', { paths: [folder + '/missing.txt'] }),
  empty: await call('plugin:opener|reveal_item_in_dir', { paths: [] }),
  root: await call('plugin:opener|reveal_item_in_dir', { paths: [folder + '/note.txt', '/'] }),
  shown: await call('plugin:opener|reveal_item_in_dir', { paths: [folder + '/note.txt'] }),
  twoFolders: await call('plugin:opener|reveal_item_in_dir', { paths: [folder + '/note.txt', folder + '/sub/other.txt'] }),
  mail: await call('plugin:opener|open_url', { url: 'mailto:ann@example.com' }),
});)js",
        {}, m_handler.environment());
    auto seen = wait_report_json();
    ASSERT_TRUE(seen.is_object()) << seen;
    EXPECT_EQ(seen["ftp"], nlohmann::json({ { "error", "Not allowed to open url ftp://example.com/file.txt" } }));
    EXPECT_EQ(seen["withProgram"], nlohmann::json({ { "error", "Not allowed to open url https://example.com/ with firefox" } }));
    EXPECT_EQ(seen["openPath"], nlohmann::json({ { "error", "Command plugin:opener|open_path not allowed by ACL" } }));
    EXPECT_EQ(seen["missing"], nlohmann::json({ { "error", "path doesn't exist" } }));
    EXPECT_EQ(seen["empty"], nlohmann::json({ { "ok", nullptr } }));
    EXPECT_EQ(seen["root"], nlohmann::json({ { "error", "Path doesn't have a parent: /" } }));
    EXPECT_EQ(seen["shown"], nlohmann::json({ { "ok", nullptr } }));
    EXPECT_EQ(seen["twoFolders"], nlohmann::json({ { "ok", nullptr } }));
    EXPECT_EQ(seen["mail"], nlohmann::json({ { "ok", nullptr } }));

    // Without a file manager on the bus, each folder opens with its handler
    // (which GIO hands a local path); nothing else was started. The handlers
    // run side by side, so their order is not fixed.
    m_handler.wait_calls(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto calls = m_handler.wait_calls(4, std::chrono::milliseconds(0));
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string> { folder, folder, folder + "/sub", "mailto:ann@example.com" }));
}

TEST_F(OpenerEndToEnd, ARevealIsAnsweredWithoutWaitingForAFileManagerThatNeverAnswers)
{
    SilentFileManager file_manager;
    ASSERT_TRUE(file_manager.is_ready()) << "no private session bus (dbus-daemon)";
    std::string const folder = m_handler.folder() + "/files";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/note.txt") << "note";
    auto environment = m_handler.environment();
    environment["DBUS_SESSION_BUS_ADDRESS"] = file_manager.bus_address();
    start("report(await call('plugin:opener|reveal_item_in_dir', { paths: [" + nlohmann::json(folder + "/note.txt").dump() + "] }));", {},
        environment);

    // The page is answered while the file manager still holds the request:
    // no thread of the shell waits for it.
    EXPECT_EQ(wait_report_json(), nlohmann::json({ { "ok", nullptr } }));
    EXPECT_EQ(file_manager.wait_requests(1, std::chrono::seconds(5)),
        (std::vector<std::vector<std::string>> { { "file://" + folder + "/note.txt" } }));
    EXPECT_TRUE(m_handler.wait_calls(1, std::chrono::milliseconds(0)).empty());

    // A few seconds later the shell stops waiting and opens the folder instead.
    EXPECT_EQ(m_handler.wait_calls(1), std::vector<std::string> { folder });
}

TEST_F(OpenerEndToEnd, OutwardLinkClicksReachTheDefaultHandlerAndThePageStays)
{
    start(R"js(
const place = (id, href, top, target) => {
  const link = document.createElement('a');
  Object.assign(link, { id, href, textContent: id });
  if (target) link.target = target;
  link.style.cssText = `position:fixed;left:40px;top:${top}px;width:200px;height:40px;display:block;background:#ddd`;
  document.body.append(link);
};
place('blank', 'https://example.com/news?id=7', 40, '_blank');
place('plain', 'https://example.com/plain', 120);
document.addEventListener('click', (event) => setTimeout(() => report({
  clicked: event.target.id, ctrl: event.ctrlKey, prevented: event.defaultPrevented, href: location.href }), 200));
report({ ready: location.href });)js",
        {}, m_handler.environment());
    auto ready = wait_report_json();
    ASSERT_TRUE(ready.contains("ready")) << ready;

    // Not the primary button: left to the web view, which opens nothing.
    click(m_display, on_page(140, 60), 2);
    // A link that asks for a new browsing context, then a plain one with Ctrl.
    click(m_display, on_page(140, 60));
    auto blank = wait_report_json();
    click(m_display, on_page(140, 140), 1, 1, { "Control_L" });
    auto plain = wait_report_json();

    EXPECT_EQ(blank, nlohmann::json({ { "clicked", "blank" }, { "ctrl", false }, { "prevented", true }, { "href", ready["ready"] } }));
    EXPECT_EQ(plain, nlohmann::json({ { "clicked", "plain" }, { "ctrl", true }, { "prevented", true }, { "href", ready["ready"] } }));
    EXPECT_EQ(m_handler.wait_calls(2), (std::vector<std::string> { "https://example.com/news?id=7", "https://example.com/plain" }));
}

} // namespace

} // namespace casement::e2e

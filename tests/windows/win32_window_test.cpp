// The Win32 backend on real windows (under Wine and an X server in the test
// command). The product's main window entry is opened as the backend builds
// it before attaching a web view: no web-view runtime runs under Wine, and
// the program itself shows its runtime-missing dialog instead (see
// runtime_dialog_test.cpp).

#include "context/app_config.h"
#include "context/assets/default_icon.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

#include "dropped_files_medium.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <chrono>
#include <thread>

using namespace casement;
using namespace casement::platform;

namespace {

class RecordingClient final : public WebViewClient {
public:
    std::vector<WindowEvent> events;
    int close_requests { 0 };
    bool keep_open { false };

    void scheme_request(Window&, std::string const&, SchemeRequest, SchemeResponder) override { }
    void message_posted(Window&, std::string, std::string) override { }
    void call_posted(Window&, std::string, std::string, CallReplier) override { }
    void page_load_started(Window&) override { }
    bool close_requested(Window&) override
    {
        ++close_requests;
        return keep_open;
    }
    void window_event(Window&, WindowEvent const& event) override { events.push_back(event); }

    std::vector<WindowEvent::Kind> kinds() const
    {
        std::vector<WindowEvent::Kind> all;
        for (auto const& event : events)
            all.push_back(event.kind);
        return all;
    }
};

WindowConfig main_window_entry()
{
    auto config = make_app_config(build_values());
    EXPECT_FALSE(config.is_error());
    return config.value().windows.at(0);
}

// Runs what the message loop would, until nothing is left to do.
void pump(Win32Backend& backend)
{
    MSG message {};
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (backend.win32_menus().translate_accelerator(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Input travels through the X server: give it time to arrive.
template<typename Condition> void pump_until(Win32Backend& backend, Condition done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        pump(backend);
}

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto created = Win32Backend::create_on_this_thread();
        ASSERT_FALSE(created.is_error()) << created.error().message();
        backend = created.release_value();
    }

    Win32Window* open(WindowConfig const& config)
    {
        auto icon = default_window_icon();
        WebViewSetup setup {
            .data_folder = {}, .browser_arguments = {}, .startup_scripts = {}, .schemes = {}, .client = &client, .invocation_key = {}
        };
        auto window = backend->create_native_window(config, setup, RgbaImage { icon.width, icon.height, icon.rgba });
        EXPECT_FALSE(window.is_error());
        pump(*backend);
        return window.is_error() ? nullptr : window.value();
    }

    static Size scaled(double width, double height, double scale) { return { width * scale, height * scale }; }

    RecordingClient client;
    std::unique_ptr<Win32Backend> backend;
};

void expect_size(Size actual, Size expected)
{
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
}

TEST_F(Win32WindowTest, MainWindowOpensAtItsLogicalSizeWithTitleAndIcon)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Quillet Dev");
    double scale = window->scale_factor();
    EXPECT_GE(scale, 1.0);
    expect_size(window->inner_size(), scaled(1280, 820, scale));
    for (auto flag : { WindowFlag::Visible, WindowFlag::Resizable, WindowFlag::Maximizable, WindowFlag::Minimizable, WindowFlag::Closable,
             WindowFlag::Decorated, WindowFlag::Enabled })
        EXPECT_TRUE(window->flag(flag)) << static_cast<int>(flag);
    for (auto flag : { WindowFlag::Fullscreen, WindowFlag::Maximized, WindowFlag::Minimized, WindowFlag::AlwaysOnTop })
        EXPECT_FALSE(window->flag(flag)) << static_cast<int>(flag);
    EXPECT_TRUE(SendMessageW(window->handle(), WM_GETICON, ICON_BIG, 0));
    EXPECT_TRUE(SendMessageW(window->handle(), WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(backend->find_window("main"), window);
    // The web view will fill the whole client area.
    expect_size(window->web_view_size(), window->inner_size());
}

TEST_F(Win32WindowTest, MainWindowCannotShrinkBelowItsMinimumInnerSize)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    double scale = window->scale_factor();
    SetWindowPos(window->handle(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    pump(*backend);
    expect_size(window->inner_size(), scaled(720, 480, scale));

    // No upper limit.
    WindowChange grow = change::Size { scaled(1500, 900, scale) };
    EXPECT_TRUE(window->apply(grow));
    expect_size(window->inner_size(), scaled(1500, 900, scale));
}

// Turns a switch over and back, checking the flag that shows it.
template<typename Switch> void flip(Window& window, WindowFlag flag)
{
    bool before = window.flag(flag);
    EXPECT_TRUE(window.apply(Switch { !before }));
    EXPECT_EQ(window.flag(flag), !before) << static_cast<int>(flag);
    EXPECT_TRUE(window.apply(Switch { before }));
    EXPECT_EQ(window.flag(flag), before) << static_cast<int>(flag);
}

TEST_F(Win32WindowTest, ChangesShowInTheQueries)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->apply(change::Title { "Zürich ✓" }));
    EXPECT_EQ(window->title(), "Zürich ✓");

    flip<change::Resizable>(*window, WindowFlag::Resizable);
    flip<change::Maximizable>(*window, WindowFlag::Maximizable);
    flip<change::Minimizable>(*window, WindowFlag::Minimizable);
    flip<change::Closable>(*window, WindowFlag::Closable);
    flip<change::AlwaysOnTop>(*window, WindowFlag::AlwaysOnTop);
    flip<change::Decorations>(*window, WindowFlag::Decorated);
    flip<change::Enabled>(*window, WindowFlag::Enabled);

    // The window manager answers these in its own time.
    EXPECT_TRUE(window->apply(change::Maximize {}));
    pump_until(*backend, [&] { return window->flag(WindowFlag::Maximized); });
    EXPECT_TRUE(window->flag(WindowFlag::Maximized));
    EXPECT_TRUE(window->apply(change::Unmaximize {}));
    pump_until(*backend, [&] { return !window->flag(WindowFlag::Maximized); });
    EXPECT_FALSE(window->flag(WindowFlag::Maximized));

    auto before = window->outer_size();
    EXPECT_TRUE(window->apply(change::Fullscreen { true }));
    EXPECT_TRUE(window->flag(WindowFlag::Fullscreen));
    auto monitor = window->current_monitor();
    ASSERT_TRUE(monitor);
    expect_size(window->outer_size(), monitor->size);
    EXPECT_TRUE(window->apply(change::Fullscreen { false }));
    EXPECT_FALSE(window->flag(WindowFlag::Fullscreen));
    expect_size(window->outer_size(), before);

    EXPECT_TRUE(window->apply(change::Position { { 40, 50 } }));
    EXPECT_EQ(window->outer_position().x, 40);
    EXPECT_EQ(window->outer_position().y, 50);

    EXPECT_TRUE(window->apply(change::ThemeOverride { Theme::Dark }));
    EXPECT_EQ(window->theme(), Theme::Dark);

    // What the window cannot do is said, not silently accepted.
    EXPECT_FALSE(window->apply(change::Effects {}));
    EXPECT_FALSE(window->apply(change::BadgeCount {}));
}

TEST_F(Win32WindowTest, ReportsGeometryFocusThemeAndTheCloseHandOver)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    client.events.clear();
    WindowChange resize = change::Size { { 1000, 700 } };
    window->apply(resize);
    ASSERT_FALSE(client.events.empty());
    EXPECT_EQ(client.events.back().kind, WindowEvent::Kind::Resized);
    expect_size(client.events.back().size, { 1000, 700 });

    client.events.clear();
    window->apply(change::Position { { 10, 20 } });
    ASSERT_FALSE(client.events.empty());
    EXPECT_EQ(client.events.back().kind, WindowEvent::Kind::Moved);
    EXPECT_EQ(client.events.back().position.x, window->inner_position().x);

    client.events.clear();
    window->apply(change::ThemeOverride { Theme::Dark });
    ASSERT_EQ(client.kinds(), std::vector { WindowEvent::Kind::ThemeChanged });
    EXPECT_EQ(client.events.back().theme, Theme::Dark);

    // The page holds the close: the window stays.
    client.keep_open = true;
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(client.close_requests, 1);
    EXPECT_EQ(backend->find_window("main"), window);

    // Without a listener it goes, and says so.
    client.keep_open = false;
    client.events.clear();
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(client.close_requests, 2);
    ASSERT_FALSE(client.events.empty());
    EXPECT_EQ(client.events.back().kind, WindowEvent::Kind::Destroyed);
    EXPECT_EQ(backend->find_window("main"), nullptr);
    pump(*backend);
    EXPECT_TRUE(backend->windows().empty());
}

TEST_F(Win32WindowTest, AMessageTheWindowDoesNotHandleReachesTheDefaultProcedure)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    // WM_GETTEXTLENGTH is answered by the default procedure only.
    EXPECT_EQ(SendMessageW(window->handle(), WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(std::wstring(L"Quillet Dev").size()));
    EXPECT_EQ(SendMessageW(window->handle(), WM_APP + 77, 1, 2), 0);
}

// A data object that carries files, as Explorer's drags do. COM interfaces
// have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileDataObject final : public IDataObject {
public:
    explicit FileDataObject(std::vector<std::wstring> paths)
        : m_paths(std::move(paths))
    {
    }
    virtual ~FileDataObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        return fill_dropped_files_medium(m_paths, medium);
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> m_paths;
};
#pragma GCC diagnostic pop

TEST_F(Win32WindowTest, DroppedFilesAreReportedAsTheFourDragEvents)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    IDropTarget* target = window->drop_target();
    ASSERT_TRUE(target);
    POINT origin { 0, 0 };
    ClientToScreen(window->handle(), &origin);
    POINTL inside { origin.x + 30, origin.y + 40 };
    FileDataObject files({ L"C:\\users\\a.txt", L"C:\\users\\Ünïcode b.txt" });
    std::vector<std::string> const expected_paths { "C:\\users\\a.txt", "C:\\users\\Ünïcode b.txt" };
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;

    client.events.clear();
    EXPECT_EQ(target->DragEnter(&files, 0, inside, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target->DragOver(0, inside, &effect), S_OK);
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_EQ(target->DragEnter(&files, 0, inside, &effect), S_OK);
    EXPECT_EQ(target->Drop(&files, 0, inside, &effect), S_OK);

    using Kind = WindowEvent::Kind;
    ASSERT_EQ(client.kinds(), (std::vector { Kind::DragEntered, Kind::DragOver, Kind::DragLeft, Kind::DragEntered, Kind::DragDropped }));
    EXPECT_EQ(client.events[0].paths, expected_paths);
    EXPECT_EQ(client.events[4].paths, expected_paths);
    EXPECT_EQ(client.events[1].position.x, 30);
    EXPECT_EQ(client.events[1].position.y, 40);
}

TEST_F(Win32WindowTest, MenuBarItemsReportTheirKeysAndFollowUpdates)
{
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    std::vector<MenuItemKey> activated;
    backend->menus().set_activation_handler([&](MenuItemKey key) { activated.push_back(key); });

    auto entry = [](MenuItemKey key, MenuEntryKind kind, std::string text) {
        MenuEntry made;
        made.key = key;
        made.kind = kind;
        made.state.text = std::move(text);
        return made;
    };
    auto open_item = entry(7, MenuEntryKind::Normal, "Open");
    open_item.state.accelerator = MenuAccelerator { MenuAccelerator::Ctrl, MenuKey::letter('O') };
    auto separator = entry(9, MenuEntryKind::Predefined, "");
    separator.predefined = PredefinedMenuItem::Separator;
    auto file = entry(6, MenuEntryKind::Submenu, "File");
    file.children = { open_item, separator, entry(8, MenuEntryKind::Check, "Wrap") };
    MenuSnapshot snapshot;
    snapshot.key = 5;
    snapshot.items = { file };
    ASSERT_FALSE(backend->menus().set_window_menu("main", snapshot).is_error());
    EXPECT_EQ(backend->menus().set_window_menu("other", MenuSnapshot {}).error().message(), "window not found");

    HMENU bar = GetMenu(window->handle());
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    HMENU submenu = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(submenu), 3);
    wchar_t text[64] {};
    GetMenuStringW(submenu, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Open\tCtrl+O");

    SendMessageW(window->handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(submenu, 0), 0), 0);
    EXPECT_EQ(activated, std::vector<MenuItemKey> { 7 });

    MenuEntryState checked;
    checked.text = "Wrap lines";
    checked.checked = true;
    backend->menus().update_item(8, checked);
    submenu = GetSubMenu(GetMenu(window->handle()), 0);
    EXPECT_TRUE(GetMenuState(submenu, 2, MF_BYPOSITION) & MF_CHECKED);
    GetMenuStringW(submenu, 2, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Wrap lines");

    // Ctrl+O typed on the window, in the backend's own message loop: the
    // accelerator acts before the key reaches the window.
    window->apply(change::Focus {});
    INPUT keys[4] {};
    WORD const sequence[4][2] = { { VK_CONTROL, 0 }, { 'O', 0 }, { 'O', KEYEVENTF_KEYUP }, { VK_CONTROL, KEYEVENTF_KEYUP } };
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i][0];
        keys[i].ki.dwFlags = sequence[i][1];
    }
    auto result = backend->run([&]() -> ErrorOr<void> {
        if (SendInput(4, keys, sizeof(INPUT)) != 4)
            return Error::platform_failure("SendInput failed");
        // Ends the loop once the key has been handled, or after a while.
        std::thread([&backend = *backend, window] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            backend.post_to_main([window] { DestroyWindow(window->handle()); });
        }).detach();
        return {};
    });
    EXPECT_FALSE(result.is_error());
    EXPECT_EQ(activated, (std::vector<MenuItemKey> { 7, 7 }));
}

// The predefined items that act on windows follow one rule on both
// editions: Hide never leaves the program without a visible window, and Quit
// asks every window to close, so that the page may keep one open.
TEST_F(Win32WindowTest, HideKeepsAWindowVisibleAndQuitAsksEveryWindowToClose)
{
    auto predefined = [](MenuItemKey key, PredefinedMenuItem item, std::string text) {
        MenuEntry entry;
        entry.key = key;
        entry.kind = MenuEntryKind::Predefined;
        entry.predefined = item;
        entry.state.text = std::move(text);
        return entry;
    };
    MenuSnapshot menu;
    menu.key = 10;
    menu.items = { predefined(11, PredefinedMenuItem::Hide, "Hide"), predefined(12, PredefinedMenuItem::Quit, "Quit") };
    auto entry = main_window_entry();
    auto* first = open(entry);
    entry.label = "second";
    auto* second = open(entry);
    ASSERT_TRUE(first && second);
    for (auto label : { "main", "second" })
        ASSERT_FALSE(backend->menus().set_window_menu(label, menu).is_error());
    // Activates the `index`th item of the window's menu bar, as a click does.
    auto activate = [&](Win32Window& window, int index) {
        HMENU bar = GetMenu(window.handle());
        ASSERT_TRUE(bar);
        SendMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(bar, index), 0), 0);
        pump(*backend);
    };
    int const hide = 0;
    int const quit = 1;

    // Another window stays visible: Hide hides.
    activate(*second, hide);
    EXPECT_FALSE(second->flag(WindowFlag::Visible));
    // It would leave none visible: Hide minimises instead.
    activate(*first, hide);
    EXPECT_TRUE(first->flag(WindowFlag::Visible));
    EXPECT_TRUE(first->flag(WindowFlag::Minimized));

    // Quit asks each window, as its close button does; the page keeps both.
    client.keep_open = true;
    activate(*first, quit);
    EXPECT_EQ(client.close_requests, 2);
    EXPECT_EQ(backend->windows().size(), 2u);
    client.keep_open = false;
    activate(*first, quit);
    EXPECT_EQ(client.close_requests, 4);
    EXPECT_TRUE(backend->windows().empty());
}

TEST_F(Win32WindowTest, WorkPostedFromOtherThreadsRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            backend->post_to_main([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    worker.join();
    pump(*backend);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Win32WindowTest, TheLoopEndsWithTheLastWindowOrWithTheReadyStepsError)
{
    auto entry = main_window_entry();
    auto result = backend->run([&]() -> ErrorOr<void> {
        auto* window = open(entry);
        if (!window)
            return Error::platform_failure("no window");
        window->apply(change::Destroy {});
        return {};
    });
    EXPECT_FALSE(result.is_error());
    EXPECT_TRUE(backend->windows().empty());

    auto failed = backend->run([]() -> ErrorOr<void> { return Error::platform_failure("setup failed"); });
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().message(), "setup failed");
}

TEST_F(Win32WindowTest, MonitorsAndTheWindowsMonitorAgree)
{
    auto primary = backend->primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_GT(primary->size.width, 0);
    EXPECT_GT(primary->size.height, 0);
    EXPECT_FALSE(backend->available_monitors().empty());
    auto at_center
        = backend->monitor_from_point(primary->position.x + primary->size.width / 2, primary->position.y + primary->size.height / 2);
    ASSERT_TRUE(at_center);
    EXPECT_EQ(at_center->name, primary->name);
    EXPECT_FALSE(backend->monitor_from_point(-100000, -100000));
    auto* window = open(main_window_entry());
    ASSERT_TRUE(window);
    auto current = window->current_monitor();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->scale_factor, window->scale_factor());
}

TEST_F(Win32WindowTest, WebViewDataLivesUnderLocalAppData)
{
    PWSTR local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    std::wstring expected = local;
    CoTaskMemFree(local);
    auto folder = backend->user_data_folder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(utf8_to_wide(*folder).value_or(L""), expected);
}

} // namespace

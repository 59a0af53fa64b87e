// The GTK backend carrying out every window change on a real window under
// the X server: supported changes take effect (where GTK reports them at
// once), unsupported ones say so, and none of them upsets the window.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace casement;
using namespace casement::platform;

namespace {

class QuietClient final : public WebViewClient {
public:
    void scheme_request(Window&, std::string const&, SchemeRequest, SchemeResponder) override { }
    void message_posted(Window&, std::string, std::string) override { }
    void call_posted(Window&, std::string, std::string, CallReplier) override { }
    void page_load_started(Window&) override { }
    bool close_requested(Window&) override { return false; }
    void window_event(Window&, WindowEvent const&) override { }
};

// Turns a switch off and on again, checking the flag that shows it.
template<typename Switch> void toggle(Window& window, WindowFlag flag)
{
    EXPECT_TRUE(window.apply(Switch { false }));
    EXPECT_FALSE(window.flag(flag)) << static_cast<int>(flag);
    EXPECT_TRUE(window.apply(Switch { true }));
    EXPECT_TRUE(window.flag(flag)) << static_cast<int>(flag);
}

void exercise(Window& window)
{
    EXPECT_TRUE(window.apply(change::Title { "Changed — ✓" }));
    EXPECT_EQ(window.title(), "Changed — ✓");

    toggle<change::Decorations>(window, WindowFlag::Decorated);
    toggle<change::Resizable>(window, WindowFlag::Resizable);
    toggle<change::Closable>(window, WindowFlag::Closable);
    toggle<change::Enabled>(window, WindowFlag::Enabled);
    toggle<change::AlwaysOnTop>(window, WindowFlag::AlwaysOnTop);
    toggle<change::Maximizable>(window, WindowFlag::Maximizable);
    EXPECT_TRUE(window.apply(change::Hide {}));
    EXPECT_FALSE(window.flag(WindowFlag::Visible));
    EXPECT_TRUE(window.apply(change::Show {}));
    EXPECT_TRUE(window.flag(WindowFlag::Visible));

    std::vector<uint8_t> const pixels(2 * 2 * 4, 200);
    std::vector<WindowChange> const supported = {
        change::Center {},
        change::Focus {},
        change::RequestAttention { AttentionKind::Critical },
        change::RequestAttention { AttentionKind::None },
        change::Size { { 900, 600 } },
        change::MinSize { Size { 400, 300 } },
        change::MaxSize { Size { 2000, 1500 } },
        change::MinSize {},
        change::Constraints { { .min_width = 100, .max_height = 5000 } },
        change::Position { { 20, 30 } },
        change::CursorPosition { { 5, 5 } },
        change::AlwaysOnBottom { true },
        change::AlwaysOnBottom { false },
        change::Focusable { true },
        change::IgnoreCursorEvents { true },
        change::IgnoreCursorEvents { false },
        change::SkipTaskbar { true },
        change::VisibleOnAllWorkspaces { true },
        change::VisibleOnAllWorkspaces { false },
        change::Fullscreen { true },
        change::Fullscreen { false },
        change::Maximize {},
        change::Unmaximize {},
        change::Minimize {},
        change::Unminimize {},
        change::BackgroundColor { Rgba { 10, 20, 30, 255 } },
        change::WebViewBackgroundColor {},
        change::Icon { { 2, 2, pixels } },
        // A malformed icon is ignored, not read past its end.
        change::Icon { { 64, 64, pixels } },
        change::WebViewHide {},
        change::WebViewShow {},
        change::WebViewFocus {},
        change::WebViewZoom { 1.5 },
        change::ClearBrowsingData {},
    };
    for (auto const& each : supported)
        EXPECT_TRUE(window.apply(each)) << each.index();

    std::vector<WindowChange> const unsupported = {
        change::ContentProtected {},
        change::CursorGrab {},
        change::CursorVisible {},
        change::CursorIcon {},
        change::Minimizable {},
        change::Shadow {},
        change::ThemeOverride {},
        change::TitleBarStyle {},
        change::BadgeCount {},
        change::ProgressBar {},
        change::OverlayIcon {},
        change::Effects {},
    };
    for (auto const& each : unsupported)
        EXPECT_FALSE(window.apply(each)) << each.index();
}

} // namespace

TEST(GtkWindowChanges, EveryChangeAppliesOrSaysItIsUnsupported)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    auto backend = Backend::create();
    ASSERT_FALSE(backend.is_error()) << backend.error().message();
    QuietClient client;
    WindowConfig config;
    config.title = "changes";
    config.url = Url::parse("about:blank").release_value();
    WebViewSetup setup;
    setup.client = &client;
    bool exercised = false;
    auto ran = backend.value()->run([&]() -> ErrorOr<void> {
        auto* window = TRY(backend.value()->create_window(config, setup, RgbaImage {}));
        exercise(*window);
        exercised = true;
        // Destroying the last window ends the loop.
        EXPECT_TRUE(window->apply(change::Destroy {}));
        return {};
    });
    EXPECT_FALSE(ran.is_error());
    EXPECT_TRUE(exercised);
}

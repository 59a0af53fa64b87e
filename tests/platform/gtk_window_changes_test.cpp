// The GTK backend carrying out every window change on a real window under
// the X server: supported changes take effect (where GTK reports them at
// once), unsupported ones say so, and none of them upsets the window.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace casement;
using namespace casement::platform;
using Kind = WindowChange::Kind;

namespace {

class QuietClient final : public WebViewClient {
public:
    void scheme_request(Window&, std::string const&, SchemeRequest, SchemeResponder) override { }
    void message_posted(Window&, std::string, std::string) override { }
    void page_load_started(Window&) override { }
    bool close_requested(Window&) override { return false; }
    void window_event(Window&, WindowEvent const&) override { }
};

WindowChange change(Kind kind, bool on = false)
{
    return WindowChange { .kind = kind, .on = on };
}

void exercise(Window& window)
{
    EXPECT_TRUE(window.apply(WindowChange { .kind = Kind::Title, .text = "Changed — ✓" }));
    EXPECT_EQ(window.title(), "Changed — ✓");

    struct Switch {
        Kind kind;
        WindowFlag flag;
    };
    for (auto [kind, flag] : std::vector<Switch> { { Kind::Decorations, WindowFlag::Decorated }, { Kind::Resizable, WindowFlag::Resizable },
             { Kind::Closable, WindowFlag::Closable }, { Kind::Enabled, WindowFlag::Enabled }, { Kind::AlwaysOnTop, WindowFlag::AlwaysOnTop },
             { Kind::Maximizable, WindowFlag::Maximizable } }) {
        EXPECT_TRUE(window.apply(change(kind, false)));
        EXPECT_FALSE(window.flag(flag)) << static_cast<int>(kind);
        EXPECT_TRUE(window.apply(change(kind, true)));
        EXPECT_TRUE(window.flag(flag)) << static_cast<int>(kind);
    }
    EXPECT_TRUE(window.apply(change(Kind::Hide)));
    EXPECT_FALSE(window.flag(WindowFlag::Visible));
    EXPECT_TRUE(window.apply(change(Kind::Show)));
    EXPECT_TRUE(window.flag(WindowFlag::Visible));

    std::vector<uint8_t> const pixels(2 * 2 * 4, 200);
    std::vector<WindowChange> const supported = {
        change(Kind::Center),
        change(Kind::Focus),
        WindowChange { .kind = Kind::RequestAttention, .attention = AttentionKind::Critical },
        WindowChange { .kind = Kind::RequestAttention },
        WindowChange { .kind = Kind::Size, .size = { 900, 600 } },
        WindowChange { .kind = Kind::MinSize, .optional_size = Size { 400, 300 } },
        WindowChange { .kind = Kind::MaxSize, .optional_size = Size { 2000, 1500 } },
        WindowChange { .kind = Kind::MinSize },
        WindowChange { .kind = Kind::SizeConstraints, .constraints = { .min_width = 100, .max_height = 5000 } },
        WindowChange { .kind = Kind::Position, .position = { 20, 30 } },
        WindowChange { .kind = Kind::CursorPosition, .position = { 5, 5 } },
        change(Kind::AlwaysOnBottom, true),
        change(Kind::AlwaysOnBottom, false),
        change(Kind::Focusable, true),
        change(Kind::IgnoreCursorEvents, true),
        change(Kind::IgnoreCursorEvents, false),
        change(Kind::SkipTaskbar, true),
        change(Kind::VisibleOnAllWorkspaces, true),
        change(Kind::VisibleOnAllWorkspaces, false),
        change(Kind::Fullscreen, true),
        change(Kind::Fullscreen, false),
        change(Kind::Maximize),
        change(Kind::Unmaximize),
        change(Kind::Minimize),
        change(Kind::Unminimize),
        WindowChange { .kind = Kind::BackgroundColor, .color = Rgba { 10, 20, 30, 255 } },
        WindowChange { .kind = Kind::WebviewBackgroundColor },
        WindowChange { .kind = Kind::Icon, .icon_width = 2, .icon_height = 2, .icon_pixels = pixels },
        // A malformed icon is ignored, not read past its end.
        WindowChange { .kind = Kind::Icon, .icon_width = 64, .icon_height = 64, .icon_pixels = pixels },
        change(Kind::WebviewHide),
        change(Kind::WebviewShow),
        change(Kind::WebviewFocus),
        WindowChange { .kind = Kind::WebviewZoom, .number = 1.5 },
        change(Kind::ClearBrowsingData),
    };
    for (auto const& each : supported)
        EXPECT_TRUE(window.apply(each)) << static_cast<int>(each.kind);

    for (auto kind : { Kind::ContentProtected, Kind::CursorGrab, Kind::CursorVisible, Kind::CursorIcon, Kind::Minimizable, Kind::Shadow,
             Kind::Theme, Kind::TitleBarStyle, Kind::BadgeCount, Kind::ProgressBar, Kind::OverlayIcon, Kind::Effects })
        EXPECT_FALSE(window.apply(change(kind))) << static_cast<int>(kind);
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
        EXPECT_TRUE(window->apply(change(Kind::Destroy)));
        return {};
    });
    EXPECT_FALSE(ran.is_error());
    EXPECT_TRUE(exercised);
}

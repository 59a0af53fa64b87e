// The predefined menu items that act on windows, carried out by the GTK
// backend on real windows under the X server: Hide never leaves the program
// without a visible window, and Quit asks every window to close, so that a
// page listening for close requests may keep its window open.

#include "platform/gtk/gtk_web_window.h"
#include "platform/platform.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

using namespace casement;
using namespace casement::platform;

namespace {

class CountingClient final : public WebViewClient {
public:
    std::map<std::string, int> close_requests;
    bool keep_open { true };

    void scheme_request(Window&, std::string const&, SchemeRequest, SchemeResponder) override { }
    void message_posted(Window&, std::string, std::string) override { }
    void call_posted(Window&, std::string, std::string, CallReplier) override { }
    void page_load_started(Window&) override { }
    bool close_requested(Window& window) override
    {
        ++close_requests[window.label()];
        return keep_open;
    }
    void window_event(Window&, WindowEvent const&) override { }
};

MenuEntry predefined(MenuItemKey key, PredefinedMenuItem item, std::string text)
{
    MenuEntry entry;
    entry.key = key;
    entry.kind = MenuEntryKind::Predefined;
    entry.predefined = item;
    entry.state.text = std::move(text);
    return entry;
}

void collect_menu_items(GtkWidget* widget, std::vector<GtkMenuItem*>& items)
{
    if (GTK_IS_MENU_ITEM(widget)) {
        items.push_back(GTK_MENU_ITEM(widget));
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
            collect_menu_items(submenu, items);
        return;
    }
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next)
        collect_menu_items(GTK_WIDGET(child->data), items);
    g_list_free(children);
}

// Activates the `index`th item of the window's menu bar, as a click does.
void activate(Window& window, size_t index)
{
    std::vector<GtkMenuItem*> items;
    collect_menu_items(static_cast<GtkWebWindow&>(window).native_window(), items);
    ASSERT_LT(index, items.size());
    gtk_menu_item_activate(items[index]);
}

} // namespace

TEST(GtkWindowMenuItems, HideKeepsAWindowVisibleAndQuitAsksEveryWindowToClose)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    auto created = Backend::create();
    ASSERT_FALSE(created.is_error()) << created.error().message();
    auto& backend = *created.value();
    CountingClient client;
    WebViewSetup setup;
    setup.client = &client;
    MenuSnapshot menu;
    menu.key = 10;
    menu.items = { predefined(11, PredefinedMenuItem::Hide, "Hide"), predefined(12, PredefinedMenuItem::Quit, "Quit") };
    size_t const hide = 0;
    size_t const quit = 1;

    Window* first = nullptr;
    Window* second = nullptr;
    bool checked = false;
    auto ran = backend.run([&]() -> ErrorOr<void> {
        for (auto label : { "first", "second" }) {
            WindowConfig config;
            config.label = label;
            config.title = label;
            config.url = Url::parse("about:blank").release_value();
            auto* window = TRY(backend.create_window(config, setup, RgbaImage {}));
            TRY(backend.menus().set_window_menu(label, menu));
            (first ? second : first) = window;
        }
        // Another window stays visible: Hide hides.
        activate(*second, hide);
        EXPECT_FALSE(second->flag(WindowFlag::Visible));
        // It would leave none visible: Hide minimises instead.
        activate(*first, hide);
        EXPECT_TRUE(first->flag(WindowFlag::Visible));

        // Quit asks each window, as its close button does; the page keeps
        // both open here, and the loop goes on.
        activate(*first, quit);
        backend.post_to_main_after(std::chrono::milliseconds(300), [&] {
            EXPECT_EQ(client.close_requests["first"], 1);
            EXPECT_EQ(client.close_requests["second"], 1);
            EXPECT_EQ(backend.windows().size(), 2u);
            checked = true;
            // Now the page lets them go: the last one ends the loop.
            client.keep_open = false;
            activate(*first, quit);
        });
        return {};
    });
    EXPECT_FALSE(ran.is_error());
    EXPECT_TRUE(checked);
    EXPECT_EQ(client.close_requests["first"], 2);
    EXPECT_EQ(client.close_requests["second"], 2);
}

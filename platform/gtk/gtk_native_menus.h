#pragma once

// Native menus on GTK: a GtkMenuBar above a window's web view, GtkMenu
// popups, and predefined items acting on the window that shows them (editing
// commands go to its web view). Every shown item remembers its entry key, so
// state updates and activations find it wherever it is shown.

#include "platform/native_menu.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkMenuItem GtkMenuItem;
typedef struct _GtkAccelGroup GtkAccelGroup;

namespace casement::platform {

class GtkBackend;
class GtkWebWindow;

class GtkNativeMenus final : public NativeMenus {
public:
    explicit GtkNativeMenus(GtkBackend& backend)
        : m_backend(backend)
    {
    }
    ~GtkNativeMenus() override;

    GtkNativeMenus(GtkNativeMenus const&) = delete;
    GtkNativeMenus& operator=(GtkNativeMenus const&) = delete;

    void set_activation_handler(ActivationHandler) override;
    ErrorOr<void> set_window_menu(std::string_view window_label, std::optional<MenuSnapshot> menu) override;
    void set_app_menu(std::optional<MenuSnapshot> menu) override;
    ErrorOr<void> popup(std::string_view window_label, MenuSnapshot const& menu, std::optional<MenuPosition> at) override;
    void update_item(MenuItemKey, MenuEntryState const& state) override;

    // Called by the backend: a new window shows the application menu; a
    // destroyed one forgets its menu.
    void window_created(GtkWebWindow&);
    void window_destroyed(std::string const& label);

    struct ShownItem;

private:
    // Puts the window's own menu, else the application menu, into its bar.
    void show_menu_bar(GtkWebWindow&);
    void fill_menu_shell(GtkWidget* shell, std::vector<MenuEntry> const& entries, std::string const& window_label, GtkAccelGroup*);
    GtkWidget* make_item(MenuEntry const&, std::string const& window_label, GtkAccelGroup*);
    void apply_state(ShownItem&, MenuEntryState const&);
    void perform(ShownItem const&);

    static void on_activate(GtkMenuItem*, void* self);
    static void on_destroy(GtkWidget*, void* self);

    GtkBackend& m_backend;
    ActivationHandler m_handler;
    std::map<std::string, MenuSnapshot, std::less<>> m_window_menus;
    std::optional<MenuSnapshot> m_app_menu;
    // The shortcuts of each window's menu bar.
    std::map<std::string, GtkAccelGroup*, std::less<>> m_accelerators;
    std::unordered_map<MenuItemKey, std::vector<GtkWidget*>> m_shown;
    // Set while the shell changes a check item, whose toggle GTK reports as an activation.
    bool m_updating { false };
};

} // namespace casement::platform

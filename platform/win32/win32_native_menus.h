#pragma once

// Native menus on Win32: a window's menu bar (SetMenu) with an accelerator
// table that the message loop consults before dispatching, and popups with
// TrackPopupMenuEx. Menus are rebuilt from the shell's snapshot whenever an
// entry changes, so a shown menu always matches the model. Command ids are
// per shown menu and map back to entry keys.

#include "platform/native_menu.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace casement::platform {

class Win32Backend;
class Win32Window;

class Win32NativeMenus final : public NativeMenus {
public:
    explicit Win32NativeMenus(Win32Backend& backend)
        : m_backend(backend)
    {
    }
    ~Win32NativeMenus() override;

    Win32NativeMenus(Win32NativeMenus const&) = delete;
    Win32NativeMenus& operator=(Win32NativeMenus const&) = delete;

    void set_activation_handler(ActivationHandler) override;
    ErrorOr<void> set_window_menu(std::string_view window_label, std::optional<MenuSnapshot> menu) override;
    void set_app_menu(std::optional<MenuSnapshot> menu) override;
    ErrorOr<void> popup(std::string_view window_label, MenuSnapshot const& menu, std::optional<MenuPosition> at) override;
    void update_item(MenuItemKey, MenuEntryState const& state) override;

    // Called by the backend.
    void window_created(Win32Window&);
    void window_destroyed(std::string const& label);
    // A WM_COMMAND from a window's menu bar; false when the id is not one of its items.
    bool handle_command(Win32Window&, UINT id);
    // The message hook: lets the accelerators of the menu bar of the message's
    // window act; true when the message was consumed.
    bool translate_accelerator(MSG&);
    // The same for a key an engine callback reports: whether an accelerator
    // takes the key is known at once, but its command runs later, from the
    // main loop, as no command may run inside an engine callback.
    bool translate_accelerator_later(MSG&);

    // What a command id stands for.
    struct Command {
        MenuItemKey key { 0 };
        bool predefined { false };
        PredefinedMenuItem item { PredefinedMenuItem::Separator };
        std::optional<AboutMetadata> about;
    };

private:
    struct BuiltMenu {
        HMENU menu { nullptr };
        HACCEL accelerators { nullptr };
        std::vector<Command> commands; // id - 1 indexes this
    };
    static BuiltMenu build(std::vector<MenuEntry> const& entries, bool popup);
    static void release(BuiltMenu&);
    // Puts the window's own menu, else the application menu, into its bar.
    void show_menu_bar(Win32Window&);
    void perform(Win32Window&, Command const&);

    Win32Backend& m_backend;
    ActivationHandler m_handler;
    std::map<std::string, MenuSnapshot, std::less<>> m_window_menus;
    std::optional<MenuSnapshot> m_app_menu;
    std::map<std::string, BuiltMenu, std::less<>> m_bars;
    bool m_commands_later { false };
};

// The virtual-key code of a canonical key name, 0 when there is none.
WORD virtual_key_of(MenuKey const& key);
// "Ctrl+Shift+A"-style text shown beside an item.
std::wstring accelerator_text(MenuAccelerator const&);

} // namespace casement::platform

#pragma once

// Native menus as the shell hands them to a platform backend: a snapshot of a
// menu tree to show as a window's menu bar or as a popup, and updates of one
// entry's state wherever it is shown. The shell keeps the menu model; the
// backend only renders it and reports which entry the user activated.
//
// Every member is called on the main thread, and the activation handler is
// called there too.

#include "base/error.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::platform {

// Names one menu entry (item, submenu or menu) for the life of the run. The
// same entry may be shown in several places; they all carry its key.
using MenuItemKey = uint64_t;

enum class MenuEntryKind { Normal, Check, Icon, Submenu, Predefined };

// Entries whose action the platform performs itself.
enum class PredefinedMenuItem {
    Separator,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Minimize,
    Maximize,
    Fullscreen,
    Hide,
    HideOthers,
    ShowAll,
    CloseWindow,
    Quit,
    About,
    Services,
    BringAllToFront,
};

struct MenuIcon {
    // RGBA pixels, rows top to bottom; empty when the icon is a named one.
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::shared_ptr<std::vector<uint8_t> const> rgba;
    // One of the shell's native icon names ("Add", "Folder", …), which the
    // backend maps to its icon theme; used when there are no pixels.
    std::string native_name;
};

// The keys a shortcut may name besides letters, digits and F1 to F24.
enum class NamedKey : uint8_t {
    Space,
    Tab,
    Enter,
    Escape,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Plus,
    Minus,
    Equal,
    Comma,
    Period,
    Slash,
    Backslash,
    Semicolon,
    Quote,
    Backquote,
    BracketLeft,
    BracketRight,
    PrintScreen,
    Pause,
    ContextMenu,
};

// The canonical names of the named keys, in the order of NamedKey.
inline constexpr std::array<std::string_view, 30> kNamedKeyNames { "Space", "Tab", "Enter", "Escape", "Backspace", "Delete", "Insert",
    "Home", "End", "PageUp", "PageDown", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Plus", "Minus", "Equal", "Comma", "Period",
    "Slash", "Backslash", "Semicolon", "Quote", "Backquote", "BracketLeft", "BracketRight", "PrintScreen", "Pause", "ContextMenu" };

// The key of a shortcut: a letter, a digit, a function key or a named key.
struct MenuKey {
    enum class Kind : uint8_t { Letter, Digit, Function, Named };
    Kind kind { Kind::Letter };
    // 'A' to 'Z', '0' to '9', 1 to 24, or the NamedKey.
    uint8_t value { 'A' };

    static constexpr MenuKey letter(char upper) { return { Kind::Letter, static_cast<uint8_t>(upper) }; }
    static constexpr MenuKey digit(char digit) { return { Kind::Digit, static_cast<uint8_t>(digit) }; }
    static constexpr MenuKey function(uint8_t number) { return { Kind::Function, number }; }
    static constexpr MenuKey named(NamedKey key) { return { Kind::Named, static_cast<uint8_t>(key) }; }

    constexpr NamedKey named_key() const { return static_cast<NamedKey>(value); }
    // "A", "5", "F4", "ArrowUp".
    std::string name() const
    {
        switch (kind) {
        case Kind::Letter:
        case Kind::Digit:
            return std::string(1, static_cast<char>(value));
        case Kind::Function:
            return "F" + std::to_string(value);
        case Kind::Named:
            return std::string(kNamedKeyNames[value]);
        }
        return {};
    }

    bool operator==(MenuKey const&) const = default;
};

// Whether a predefined item is shown on Linux and Windows: the items of
// another system's application menu have no meaning there.
inline bool shown_on_this_platform(PredefinedMenuItem item)
{
    switch (item) {
    case PredefinedMenuItem::HideOthers:
    case PredefinedMenuItem::ShowAll:
    case PredefinedMenuItem::Services:
    case PredefinedMenuItem::BringAllToFront:
        return false;
    default:
        return true;
    }
}

// A keyboard shortcut: modifiers and one key.
struct MenuAccelerator {
    enum Modifier : uint8_t { Ctrl = 1, Shift = 2, Alt = 4, Super = 8 };
    uint8_t modifiers { 0 };
    MenuKey key;

    bool operator==(MenuAccelerator const&) const = default;
};

// What an About entry shows.
struct AboutMetadata {
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> short_version;
    std::vector<std::string> authors;
    std::optional<std::string> comments;
    std::optional<std::string> copyright;
    std::optional<std::string> license;
    std::optional<std::string> website;
    std::optional<std::string> website_label;
    std::optional<std::string> credits;
    std::optional<MenuIcon> icon;
};

// The part of an entry that can change while it is shown.
struct MenuEntryState {
    std::string text;
    bool enabled { true };
    bool checked { false }; // check entries
    std::optional<MenuAccelerator> accelerator;
    std::optional<MenuIcon> icon; // icon entries and submenus
};

struct MenuEntry {
    MenuItemKey key { 0 };
    MenuEntryKind kind { MenuEntryKind::Normal };
    MenuEntryState state;
    PredefinedMenuItem predefined { PredefinedMenuItem::Separator }; // predefined entries
    std::optional<AboutMetadata> about; // the About entry
    std::vector<MenuEntry> children; // submenus
};

// A whole menu: the entries of a menu bar or of a popup.
struct MenuSnapshot {
    MenuItemKey key { 0 };
    std::vector<MenuEntry> items;
};

// Where a popup opens, relative to the top-left corner of the window's
// client area.
struct MenuPosition {
    double x { 0 };
    double y { 0 };
    bool logical { false }; // logical units rather than physical pixels
};

class NativeMenus {
public:
    // Called with the key of the entry the user activated. Predefined entries
    // act on their own and are not reported.
    using ActivationHandler = std::function<void(MenuItemKey)>;

    virtual ~NativeMenus() = default;

    virtual void set_activation_handler(ActivationHandler) = 0;

    // Shows `menu` as the menu bar of the window with that label, above its
    // web view; nothing removes the window's own menu bar. Fails with
    // "window not found" when no window has the label.
    virtual ErrorOr<void> set_window_menu(std::string_view window_label, std::optional<MenuSnapshot> menu) = 0;

    // The menu bar of every window that has none of its own, now and for
    // windows created later; nothing removes it.
    virtual void set_app_menu(std::optional<MenuSnapshot> menu) = 0;

    // Opens `menu` as a popup over the window, at `at` or, without it, at
    // the pointer. Fails with "window not found".
    virtual ErrorOr<void> popup(std::string_view window_label, MenuSnapshot const& menu, std::optional<MenuPosition> at) = 0;

    // Applies `state` to every shown entry with that key.
    virtual void update_item(MenuItemKey, MenuEntryState const& state) = 0;
};

} // namespace casement::platform

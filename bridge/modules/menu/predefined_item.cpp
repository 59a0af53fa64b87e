#include "bridge/modules/menu/predefined_item.h"

#include <array>

namespace casement {

namespace {

using platform::MenuAccelerator;
using platform::MenuKey;
using platform::PredefinedMenuItem;

struct PredefinedInfo {
    PredefinedMenuItem item;
    std::string_view name;
    std::string_view text;
    uint8_t modifiers;
    std::optional<platform::MenuKey> key;
};

constexpr std::array<PredefinedInfo, 18> kPredefinedItems { {
    { PredefinedMenuItem::Separator, "Separator", "", 0, std::nullopt },
    { PredefinedMenuItem::Copy, "Copy", "Copy", MenuAccelerator::Ctrl, MenuKey::letter('C') },
    { PredefinedMenuItem::Cut, "Cut", "Cut", MenuAccelerator::Ctrl, MenuKey::letter('X') },
    { PredefinedMenuItem::Paste, "Paste", "Paste", MenuAccelerator::Ctrl, MenuKey::letter('V') },
    { PredefinedMenuItem::SelectAll, "SelectAll", "Select All", MenuAccelerator::Ctrl, MenuKey::letter('A') },
    { PredefinedMenuItem::Undo, "Undo", "Undo", MenuAccelerator::Ctrl, MenuKey::letter('Z') },
    { PredefinedMenuItem::Redo, "Redo", "Redo", MenuAccelerator::Ctrl | MenuAccelerator::Shift, MenuKey::letter('Z') },
    { PredefinedMenuItem::Minimize, "Minimize", "Minimize", 0, std::nullopt },
    { PredefinedMenuItem::Maximize, "Maximize", "Maximize", 0, std::nullopt },
    { PredefinedMenuItem::Fullscreen, "Fullscreen", "Toggle Full Screen", 0, MenuKey::function(11) },
    { PredefinedMenuItem::Hide, "Hide", "Hide", 0, std::nullopt },
    { PredefinedMenuItem::HideOthers, "HideOthers", "Hide Others", 0, std::nullopt },
    { PredefinedMenuItem::ShowAll, "ShowAll", "Show All", 0, std::nullopt },
    { PredefinedMenuItem::CloseWindow, "CloseWindow", "Close Window", MenuAccelerator::Ctrl, MenuKey::letter('W') },
    { PredefinedMenuItem::Quit, "Quit", "Quit", MenuAccelerator::Ctrl, MenuKey::letter('Q') },
    { PredefinedMenuItem::About, "About", "About", 0, std::nullopt },
    { PredefinedMenuItem::Services, "Services", "Services", 0, std::nullopt },
    { PredefinedMenuItem::BringAllToFront, "BringAllToFront", "Bring All to Front", 0, std::nullopt },
} };

PredefinedInfo const& info_of(PredefinedMenuItem item)
{
    for (auto const& info : kPredefinedItems) {
        if (info.item == item)
            return info;
    }
    return kPredefinedItems[0];
}

} // namespace

std::optional<PredefinedMenuItem> parse_predefined_item(std::string_view name)
{
    for (auto const& info : kPredefinedItems) {
        if (info.name == name)
            return info.item;
    }
    return std::nullopt;
}

std::string default_predefined_text(PredefinedMenuItem item, platform::AboutMetadata const* about)
{
    if (item == PredefinedMenuItem::About && about && about->name && !about->name->empty())
        return "About " + *about->name;
    return std::string(info_of(item).text);
}

std::optional<MenuAccelerator> default_predefined_accelerator(PredefinedMenuItem item)
{
    auto const& info = info_of(item);
    if (!info.key)
        return std::nullopt;
    return MenuAccelerator { info.modifiers, *info.key };
}

} // namespace casement

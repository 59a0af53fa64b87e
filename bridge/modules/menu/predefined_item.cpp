#include "bridge/modules/menu/predefined_item.h"

#include <array>

namespace casement {

namespace {

using platform::MenuAccelerator;
using platform::PredefinedMenuItem;

struct PredefinedInfo {
    PredefinedMenuItem item;
    std::string_view name;
    std::string_view text;
    uint8_t modifiers;
    std::string_view key; // empty: no shortcut
};

constexpr std::array<PredefinedInfo, 18> kPredefinedItems { {
    { PredefinedMenuItem::Separator, "Separator", "", 0, "" },
    { PredefinedMenuItem::Copy, "Copy", "Copy", MenuAccelerator::Ctrl, "C" },
    { PredefinedMenuItem::Cut, "Cut", "Cut", MenuAccelerator::Ctrl, "X" },
    { PredefinedMenuItem::Paste, "Paste", "Paste", MenuAccelerator::Ctrl, "V" },
    { PredefinedMenuItem::SelectAll, "SelectAll", "Select All", MenuAccelerator::Ctrl, "A" },
    { PredefinedMenuItem::Undo, "Undo", "Undo", MenuAccelerator::Ctrl, "Z" },
    { PredefinedMenuItem::Redo, "Redo", "Redo", MenuAccelerator::Ctrl | MenuAccelerator::Shift, "Z" },
    { PredefinedMenuItem::Minimize, "Minimize", "Minimize", 0, "" },
    { PredefinedMenuItem::Maximize, "Maximize", "Maximize", 0, "" },
    { PredefinedMenuItem::Fullscreen, "Fullscreen", "Toggle Full Screen", 0, "F11" },
    { PredefinedMenuItem::Hide, "Hide", "Hide", 0, "" },
    { PredefinedMenuItem::HideOthers, "HideOthers", "Hide Others", 0, "" },
    { PredefinedMenuItem::ShowAll, "ShowAll", "Show All", 0, "" },
    { PredefinedMenuItem::CloseWindow, "CloseWindow", "Close Window", MenuAccelerator::Ctrl, "W" },
    { PredefinedMenuItem::Quit, "Quit", "Quit", MenuAccelerator::Ctrl, "Q" },
    { PredefinedMenuItem::About, "About", "About", 0, "" },
    { PredefinedMenuItem::Services, "Services", "Services", 0, "" },
    { PredefinedMenuItem::BringAllToFront, "BringAllToFront", "Bring All to Front", 0, "" },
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

std::string_view predefined_item_name(PredefinedMenuItem item)
{
    return info_of(item).name;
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
    if (info.key.empty())
        return std::nullopt;
    return MenuAccelerator { info.modifiers, std::string(info.key) };
}

} // namespace casement

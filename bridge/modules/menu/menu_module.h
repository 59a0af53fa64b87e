#pragma once

// The "menu" module: menus, submenus and items that the page builds, changes
// and shows as a window's menu bar or as a popup. The module keeps the menu
// model (bridge/modules/menu) and hands snapshots of it to the platform's
// NativeMenus; when the user activates an item, the item's handler channel
// receives the item's id (a check item flips its checked state first).
//
// The application menu: on this platform a menu set with set_as_app_menu
// becomes the menu bar of every window that has no window menu of its own,
// including windows created later. set_as_windows_menu_for_nsapp and
// set_as_help_menu_for_nsapp name menu roles of another system and do
// nothing here beyond checking their menu.

#include "bridge/channel/channel_data_queue.h"
#include "bridge/dispatch/module.h"
#include "bridge/resources/resource_table.h"
#include "platform/native_menu.h"

#include <memory>

namespace casement {

class MenuModule final : public Module {
public:
    // `native` must outlive the module. `app_about` is what About items show
    // when the page gives no metadata (see about_app_metadata).
    MenuModule(std::shared_ptr<ResourceTable> resources, std::shared_ptr<ChannelDataQueue> parked_payloads, platform::NativeMenus& native,
        platform::AboutMetadata app_about);
    ~MenuModule() override;

    MenuModule(MenuModule const&) = delete;
    MenuModule& operator=(MenuModule const&) = delete;

    std::string_view name() const override { return "menu"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

    class State;

private:
    std::shared_ptr<State> m_state;
    CommandTable m_commands;
};

} // namespace casement

#pragma once

// Native menus that record what the shell asks of them, for tests of the
// menu module. The user's click is played by activate().

#include "platform/native_menu.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace casement::testing {

class FakeNativeMenus final : public platform::NativeMenus {
public:
    struct Popup {
        std::string window;
        platform::MenuSnapshot menu;
        std::optional<platform::MenuPosition> at;
    };

    // Windows that exist; others are "window not found".
    std::set<std::string> windows { "main" };

    std::map<std::string, std::optional<platform::MenuSnapshot>> window_menus;
    std::optional<platform::MenuSnapshot> app_menu;
    std::vector<Popup> popups;
    std::vector<std::pair<platform::MenuItemKey, platform::MenuEntryState>> updates;

    void set_activation_handler(ActivationHandler handler) override { m_handler = std::move(handler); }

    ErrorOr<void> set_window_menu(std::string_view window_label, std::optional<platform::MenuSnapshot> menu) override
    {
        if (!windows.contains(std::string(window_label)))
            return Error::not_found("window not found");
        window_menus[std::string(window_label)] = std::move(menu);
        return {};
    }

    void set_app_menu(std::optional<platform::MenuSnapshot> menu) override { app_menu = std::move(menu); }

    ErrorOr<void> popup(
        std::string_view window_label, platform::MenuSnapshot const& menu, std::optional<platform::MenuPosition> at) override
    {
        if (!windows.contains(std::string(window_label)))
            return Error::not_found("window not found");
        popups.push_back(Popup { std::string(window_label), menu, at });
        return {};
    }

    void update_item(platform::MenuItemKey key, platform::MenuEntryState const& state) override { updates.emplace_back(key, state); }

    bool has_handler() const { return static_cast<bool>(m_handler); }

    // The user activates the entry with `key`.
    void activate(platform::MenuItemKey key)
    {
        if (m_handler)
            m_handler(key);
    }

private:
    ActivationHandler m_handler;
};

} // namespace casement::testing

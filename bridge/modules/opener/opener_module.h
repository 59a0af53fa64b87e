#pragma once

// The "opener" module: hands URLs, files and folders to the operating
// system. Three commands, all run on the bridge's worker pool and answer
// null on success:
//
//   open_url            {"url", "with"?}   scope-checked, then opened
//   open_path           {"path", "with"?}  scope-checked, then opened
//   reveal_item_in_dir  {"paths"}          shown selected in their folders
//
// A "with" program other than "inAppBrowser" (the in-app browser of mobile
// systems, meaning no program here) opens the target with that program;
// otherwise the system's default handler opens it. The scope checks are in
// opener_scope.h, the reveal preparation in reveal_plan.h; the launcher does
// the platform's part.
//
// With its link-click script switched on, the module adds one page script
// that sends clicks on outward links to "open_url" instead of navigating.

#include "bridge/dispatch/module.h"
#include "bridge/modules/opener/path_environment.h"
#include "platform/launcher.h"

#include <memory>
#include <optional>
#include <string_view>

namespace casement {

class OpenerModule final : public Module {
public:
    // Without a launcher, every open and reveal that passes its checks fails
    // with "API not supported on the current platform".
    explicit OpenerModule(bool link_click_script);
    OpenerModule(bool link_click_script, std::shared_ptr<platform::Launcher>, PathEnvironment = PathEnvironment::host());

    std::string_view name() const override { return "opener"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

    // Whether every page gets the script that sends outward link clicks to
    // the default handler.
    bool link_click_script() const { return m_link_click_script; }
    // The module's page script, unwrapped: the link-click script when it is
    // switched on, else nothing.
    std::optional<std::string_view> page_script() const override;

private:
    CommandTable m_commands;
    bool m_link_click_script;
};

} // namespace casement

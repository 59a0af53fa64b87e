#pragma once

// The "webview" module: queries of the web views and the commands that change
// one. Every window of this program holds exactly one web view, which has the
// window's label and fills the window; commands that would break that are
// answered as not supported, with the reason.

#include "bridge/dispatch/module.h"
#include "bridge/modules/window/window_changes.h"
#include "platform/platform.h"

namespace casement {

class WebViewModule final : public Module {
public:
    WebViewModule(platform::Backend&, WindowChangeServices const&);
    std::string_view name() const override { return "webview"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }
    std::vector<std::string_view> command_names() const override { return m_commands.names(); }

private:
    CommandTable m_commands;
};

} // namespace casement

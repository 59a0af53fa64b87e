#pragma once

// Hands links, files and folders to the operating system.

#include "bridge/module.h"

namespace casement {

class OpenerModule final : public Module {
public:
    explicit OpenerModule(bool link_click_script)
        : m_link_click_script(link_click_script)
    {
    }
    std::string_view name() const override { return "opener"; }
    // Whether every page gets the script that sends outward link clicks to
    // the default handler.
    bool link_click_script() const { return m_link_click_script; }

private:
    bool m_link_click_script;
};

} // namespace casement

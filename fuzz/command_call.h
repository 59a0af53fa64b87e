#pragma once

// A command call from the development deployment's page in the main window,
// carrying a JSON payload, for the targets that read command arguments.

#include "base/url.h"
#include "bridge/dispatch/command_call.h"

#include <nlohmann/json.hpp>
#include <string>

namespace casement::fuzz {

inline CommandCall command_call(std::string command_key, InvocationBody body)
{
    static Url const page = Url::parse("https://dev.quillet.norvane-apps.com/?desktop=1").release_value();
    return CommandCall(CommandCall::Parts {
        .command_key = std::move(command_key),
        .caller = CallerContext { .window_label = "main", .web_view_label = "main", .page = nullptr, .web_view_exists = true },
        .requesting_address = page,
        .origin = OriginClass::remote(page),
        .body = std::move(body),
        .headers = {},
        .granted = std::nullopt,
        .scopes = nullptr,
    });
}

} // namespace casement::fuzz

#pragma once

// Calls one command of a module through the page bridge, as the hosted front
// end in the main window would, and reads its answer. For modules whose
// commands run on the calling thread, which answer before the call returns.

#include "bridge_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace casement::testing {

struct Answer {
    bool ok { false };
    std::string content_type;
    std::string body;

    nlohmann::json json() const
    {
        auto parsed = nlohmann::json::parse(body, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << body;
        return parsed;
    }
    // The failure message of an error answer.
    std::string error() const
    {
        EXPECT_FALSE(ok) << body;
        auto value = json();
        return value.is_string() ? value.get<std::string>() : body;
    }
};

inline Answer invoke(
    PageBridge& bridge, Caller const& caller, std::string_view module, std::string_view command, nlohmann::json const& payload)
{
    std::string key = "plugin%3A" + std::string(module) + "%7C" + std::string(command);
    std::vector<ProtocolResponse> responses;
    bridge.handle_custom_protocol(
        caller.context(), post(key, payload.dump()), [&responses](ProtocolResponse response) { responses.push_back(std::move(response)); });
    EXPECT_EQ(responses.size(), 1u) << command;
    if (responses.size() != 1)
        return {};
    auto const& response = responses[0];
    return Answer { header(response, "Casement-Response") == "ok", header(response, "Content-Type"), body_text(response) };
}

} // namespace casement::testing

#pragma once

// Shared set-up of the page bridge tests: the run's invocation key, grant
// tables (the compiled-in one, and one resolved from test data for a probe
// module), a bridge with the caller of the main window, and requests of both
// transports.

#include "base/url.h"
#include "bridge/transport/custom_protocol.h"
#include "bridge/transport/invocation_key.h"
#include "bridge/transport/origin_classifier.h"
#include "bridge/dispatch/page_bridge.h"
#include "context/app_context.h"
#include "context/grants/grant_table.h"
#include "context/grants/grant_table_guard.h"
#include "fake_page_script_sink.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casement::testing {

inline constexpr std::string_view kDevOrigin = "https://dev.quillet.norvane-apps.com";
inline constexpr std::string_view kProdOrigin = "https://app.quillet.norvane-apps.com";
inline constexpr std::string_view kLocalPage = "casement://localhost/index.html";

inline InvocationKey test_key()
{
    return InvocationKey::from_bytes({ 0x86, 0x4f, 0xd2, 0x6f, 0xb5, 0x59, 0xf7, 0x5b, 0x01, 0x02, 0x03, 0x04, 0xfe, 0xdc, 0xba, 0x98 });
}

inline std::string test_key_text()
{
    return std::string(test_key().text_for_page_script());
}

inline Url url(std::string_view text)
{
    auto parsed = Url::parse(text);
    EXPECT_FALSE(parsed.is_error()) << text;
    return parsed.is_error() ? Url {} : parsed.release_value();
}

// The program's identity as the product build compiles it in, without
// embedded assets.
inline AppContext const& app_context()
{
    static AppContext const context = [] {
        BuildValues values {
            .display_name = "Quillet Dev",
            .version_text = "1.0.0",
            .app_id = "com.norvane.quillet.desktop.dev",
            .origins = { .development = std::string(kDevOrigin), .production = std::string(kProdOrigin) },
        };
        auto created = AppContext::create(values, nullptr);
        EXPECT_FALSE(created.is_error()) << created.error().message();
        return created.release_value();
    }();
    return context;
}

inline GrantTable compiled_in_grants()
{
    auto table = GrantTable::resolve_compiled_in(kDevOrigin, kProdOrigin);
    EXPECT_FALSE(table.is_error()) << table.error().message();
    return table.is_error() ? GrantTable {} : table.release_value();
}

// A module "probe" whose commands are granted to the main window for local
// pages and the development origin. "scoped" carries a scope of its own,
// and the module has a module-wide scope.
inline constexpr std::string_view kProbeCatalogue = R"({"modules": {
  "probe": {
    "commands": ["echo", "throws", "scoped", "worker", "big", "bytes"],
    "default": ["allow-echo", "allow-throws", "allow-worker", "allow-big", "allow-bytes", "allow-scoped-docs", "allow-anywhere"],
    "rules": {
      "allow-scoped-docs": {"allow": ["scoped"], "scope": {"allow": [{"path": "docs/*"}], "deny": [{"path": "docs/secret"}]}},
      "allow-anywhere": {"scope": {"allow": [{"path": "*"}, {"path": 7}]}}
    }
  }
}})";
inline constexpr std::string_view kProbeCapability = R"({
  "windows": ["main"], "webviews": [], "local": true, "remote": ["${dev_origin}"],
  "permissions": ["probe:default"]
})";

inline GrantTable probe_grants()
{
    auto table = GrantTable::resolve(kProbeCatalogue, kProbeCapability, kDevOrigin, kProdOrigin);
    EXPECT_FALSE(table.is_error()) << table.error().message();
    return table.is_error() ? GrantTable {} : table.release_value();
}

inline std::unique_ptr<PageBridge> make_bridge(GrantTable table)
{
    auto origins = OriginClassifier::create(kLocalOriginCustomScheme);
    EXPECT_FALSE(origins.is_error());
    return std::make_unique<PageBridge>(std::make_shared<GrantTableGuard>(std::move(table)), test_key(), origins.release_value());
}

struct Caller {
    std::shared_ptr<FakePageScriptSink> page = std::make_shared<FakePageScriptSink>("main");
    CallerContext context(std::string window = "main") const
    {
        return CallerContext { .window_label = std::move(window),
            .web_view_label = "main",
            .page = page,
            .web_view_exists = true,
            .top_document_address = std::nullopt };
    }
};

// A well-formed call from the development deployment.
inline ProtocolRequest post(std::string_view encoded_key, std::string body = "{}")
{
    ProtocolRequest request;
    request.method = "POST";
    request.path = "/" + std::string(encoded_key);
    request.headers = {
        { "Content-Type", "application/json" },
        { "Casement-Invoke-Key", test_key_text() },
        { "Origin", std::string(kDevOrigin) },
        { "Casement-Callback", "11" },
        { "Casement-Error", "22" },
    };
    request.body.assign(body.begin(), body.end());
    return request;
}

inline std::string body_text(ProtocolResponse const& response)
{
    return std::string(response.body.begin(), response.body.end());
}

inline std::string header(ProtocolResponse const& response, std::string_view name)
{
    auto it = response.headers.find(name);
    return it == response.headers.end() ? "<absent>" : it->second;
}

// Sends one custom-protocol request; the responses it got (none, or one).
inline std::vector<ProtocolResponse> call(PageBridge& bridge, CallerContext const& caller, ProtocolRequest request)
{
    auto responses = std::make_shared<std::vector<ProtocolResponse>>();
    bridge.handle_custom_protocol(
        caller, std::move(request), [responses](ProtocolResponse response) { responses->push_back(std::move(response)); });
    bridge.shutdown(); // lets worker-pool commands finish
    return *responses;
}

inline std::string message_text(std::string_view command_key, nlohmann::json payload = nlohmann::json::object(),
    nlohmann::json options = nullptr, std::optional<std::string> key = std::nullopt)
{
    nlohmann::json message = {
        { "cmd", command_key },
        { "callback", 11 },
        { "error", 22 },
        { "payload", std::move(payload) },
        { "__CASEMENT_INVOKE_KEY__", key.value_or(test_key_text()) },
    };
    if (!options.is_null())
        message["options"] = std::move(options);
    return message.dump();
}

} // namespace casement::testing

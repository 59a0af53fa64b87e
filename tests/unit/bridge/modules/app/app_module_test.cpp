#include "bridge/modules/app/app_module.h"

#include "bridge/modules/app/shell_version.h"
#include "support/bridge_test_support.h"
#include "context/app_context.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

struct AppCase {
    char const* command;
    std::string answer_json;
};

class AppCommands : public ::testing::TestWithParam<AppCase> { };

TEST_P(AppCommands, AnswerTheApplicationsIdentity)
{
    auto bridge = make_bridge(compiled_in_grants());
    bridge->register_module(std::make_shared<AppModule>(app_context()));

    Caller caller;
    auto responses = call(*bridge, caller.context(), post(std::string("plugin%3Aapp%7C") + GetParam().command));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(header(responses[0], "Casement-Response"), "ok");
    EXPECT_EQ(body_text(responses[0]), GetParam().answer_json);
}

INSTANTIATE_TEST_SUITE_P(AppModule, AppCommands,
    ::testing::Values(AppCase { "version", "\"1.0.0\"" }, AppCase { "name", "\"Quillet Dev\"" },
        AppCase { "casement_version", "\"" + std::string(kCasementShellVersion) + "\"" },
        AppCase { "identifier", "\"com.norvane.quillet.desktop.dev\"" }, AppCase { "bundle_type", "\"nsis\"" },
        AppCase { "supports_multiple_windows", "true" }));

TEST(AppModule, ListenerCommandsAreGrantedButNotServed)
{
    AppModule module(app_context());
    EXPECT_EQ(module.find_command("register_listener"), nullptr);
    EXPECT_EQ(module.find_command("remove_listener"), nullptr);
    EXPECT_EQ(module.find_command("app_hide"), nullptr);
    EXPECT_NE(module.find_command("version"), nullptr);
}

} // namespace

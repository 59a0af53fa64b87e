#include "bridge/channel/channel_names.h"
#include "bridge/transport/invocation_key.h"
#include "bridge/scripts/startup_script_parts.h"
#include "bridge/scripts/startup_scripts.h"
#include "context/scripts/script_template.h"
#include "bridge/transport/wire_names.h"
#include "page/embedded_page_scripts.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>

namespace casement {
namespace {

size_t count_of(std::string_view text, std::string_view needle)
{
    size_t count = 0;
    for (auto position = text.find(needle); position != std::string_view::npos; position = text.find(needle, position + 1))
        ++count;
    return count;
}

// ---- Template filling ------------------------------------------------------

struct ValueCase {
    char const* name;
    nlohmann::json value;
    char const* expression;
};

class TemplateValueTest : public ::testing::TestWithParam<ValueCase> { };

TEST_P(TemplateValueTest, BecomesAJsonParseExpression)
{
    ScriptTemplate script("let x = __TEMPLATE_field__;");
    ASSERT_FALSE(script.fill_value("field", GetParam().value).is_error());
    EXPECT_EQ(script.text(), std::string("let x = ") + GetParam().expression + ";");
}

INSTANTIATE_TEST_SUITE_P(Values, TemplateValueTest,
    ::testing::Values(ValueCase { "plain_string", "linux", R"(JSON.parse('"linux"'))" },
        ValueCase { "empty_string", "", R"(JSON.parse('""'))" }, ValueCase { "single_quote", "it's", R"(JSON.parse('"it\'s"'))" },
        // The JSON text of a\b is "a\\b"; each backslash gets one more.
        ValueCase { "backslash", "a\\b", R"(JSON.parse('"a\\\\b"'))" },
        ValueCase { "double_quote", "say \"hi\"", R"(JSON.parse('"say \\"hi\\""'))" },
        ValueCase { "newline", "a\nb", R"(JSON.parse('"a\\nb"'))" },
        ValueCase { "object", nlohmann::json { { "pattern", "brownfield" } }, R"(JSON.parse('{"pattern":"brownfield"}'))" },
        ValueCase { "number", 42, "JSON.parse('42')" }),
    [](::testing::TestParamInfo<ValueCase> const& test_info) { return test_info.param.name; });

TEST(ScriptTemplate, RawFieldIsInsertedUnchanged)
{
    ScriptTemplate script("a __RAW_body__ z");
    ASSERT_FALSE(script.fill_raw("body", "it's \\ \"raw\" __x").is_error());
    EXPECT_EQ(script.text(), "a it's \\ \"raw\" __x z");
}

TEST(ScriptTemplate, KindsDoNotMix)
{
    ScriptTemplate script("__TEMPLATE_f__ __RAW_f__");
    ASSERT_FALSE(script.fill_raw("f", "raw").is_error());
    ASSERT_FALSE(script.fill_value("f", "v").is_error());
    EXPECT_EQ(script.text(), R"(JSON.parse('"v"') raw)");
}

TEST(ScriptTemplate, MissingPlaceholderLeavesTheTextAlone)
{
    ScriptTemplate script("no fields here");
    ASSERT_FALSE(script.fill_value("invoke_key", "secret").is_error());
    ASSERT_FALSE(script.fill_raw("other", "x").is_error());
    EXPECT_EQ(script.text(), "no fields here");
}

TEST(ScriptTemplate, PlaceholderTwiceFails)
{
    ScriptTemplate value_script("__TEMPLATE_a__ + __TEMPLATE_a__");
    EXPECT_TRUE(value_script.fill_value("a", 1).is_error());
    ScriptTemplate raw_script("__RAW_a____RAW_a__");
    EXPECT_TRUE(raw_script.fill_raw("a", "").is_error());
}

TEST(ScriptTemplate, ValueThatIsNotJsonFails)
{
    ScriptTemplate script("__TEMPLATE_a__");
    auto result = script.fill_value("a", std::string("\xff\xfe"));
    EXPECT_TRUE(result.is_error());
    EXPECT_EQ(script.text(), "__TEMPLATE_a__");
}

TEST(ScriptTemplate, PlaceholderNamesMustMatchWhole)
{
    ScriptTemplate script("__TEMPLATE_os_name__ __TEMPLATE_os__");
    ASSERT_FALSE(script.fill_value("os", "x").is_error());
    EXPECT_EQ(script.text(), R"(__TEMPLATE_os_name__ JSON.parse('"x"'))");
}

// Every page script names each of its fields once at most.
TEST(PageScriptTemplates, EachPlaceholderOccursAtMostOnce)
{
    std::map<std::string, std::string_view> const texts {
        { "marker_and_bridge", page_scripts::marker_and_bridge() },
        { "sending", page_scripts::sending() },
        { "process_ipc_message", page_scripts::process_ipc_message() },
        { "labels", page_scripts::labels() },
        { "main_init", page_scripts::main_init() },
        { "pattern", page_scripts::pattern() },
        { "routing", page_scripts::routing() },
        { "core", page_scripts::core() },
        { "event_delivery", page_scripts::event_delivery() },
        { "channel", page_scripts::channel() },
        { "freeze_prototype", page_scripts::freeze_prototype() },
    };
    std::regex const placeholder("__(TEMPLATE|RAW)_[a-z_]+?__");
    for (auto const& [name, text] : texts) {
        std::string owned(text);
        for (auto it = std::sregex_iterator(owned.begin(), owned.end(), placeholder); it != std::sregex_iterator(); ++it)
            EXPECT_EQ(count_of(owned, it->str()), 1u) << name << ": " << it->str();
    }
}

// ---- The list --------------------------------------------------------------

std::string const& test_key()
{
    static std::string const key
        = std::string(InvocationKey::from_bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }).text_for_page_script());
    return key;
}

StartupScriptBuilder make_builder(StartupScriptSettings settings = { .os_name = std::string("linux") })
{
    auto builder = StartupScriptBuilder::create(test_key(), std::move(settings));
    EXPECT_FALSE(builder.is_error());
    return builder.release_value();
}

std::vector<StartupScript> build_main(
    StartupScriptBuilder const& builder, WebViewScriptSettings settings = { .window_label = "main", .web_view_label = "main" })
{
    auto scripts = builder.build_for_web_view(settings);
    EXPECT_FALSE(scripts.is_error());
    return scripts.release_value();
}

TEST(StartupScripts, ListIsInInstallationOrder)
{
    auto builder = make_builder();
    builder.add_module_script("opener();");
    builder.add_module_script("path();");
    builder.add_page_api_script("api_core();");
    builder.add_page_api_script("api_log();");
    auto scripts = build_main(builder, { .window_label = "main", .web_view_label = "main", .own_scripts = { "own();" } });

    auto sending = build_sending_script(test_key(), "linux");
    auto labels = build_labels_script("main", "main");
    auto main_init = build_main_init_script({ .os_name = std::string("linux"), .pattern = { { "pattern", "brownfield" } } });
    ASSERT_FALSE(sending.is_error() || labels.is_error() || main_init.is_error());

    std::vector<std::string> const expected {
        std::string(marker_and_bridge_script()),
        sending.value(),
        labels.value(),
        main_init.value(),
        "(function () { opener(); })();",
        "(function () { path(); })();",
        "api_core();",
        "api_log();",
        "own();",
    };
    ASSERT_EQ(scripts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(scripts[i].text, expected[i]) << "script " << i;
}

TEST(StartupScripts, MainInitRunsItsPartsInOrder)
{
    auto main_init = build_main_init_script({ .os_name = std::string("linux"), .pattern = { { "pattern", "brownfield" } } });
    auto pattern = build_pattern_script({ { "pattern", "brownfield" } });
    auto routing = build_routing_script();
    auto core = build_core_script("linux", false);
    ASSERT_FALSE(main_init.is_error() || pattern.is_error() || routing.is_error() || core.is_error());

    std::vector<size_t> positions {
        main_init.value().find(pattern.value()),
        main_init.value().find(routing.value()),
        main_init.value().find(core.value()),
        main_init.value().find(event_delivery_script()),
    };
    for (auto position : positions)
        ASSERT_NE(position, std::string::npos);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(main_init.value().find(freeze_prototype_script()), std::string::npos);
}

TEST(StartupScripts, PrototypeLockOnlyWhenConfigured)
{
    for (bool lock : { false, true }) {
        auto scripts = build_main(make_builder({ .os_name = std::string("linux"), .lock_prototypes = lock }));
        EXPECT_EQ(scripts[3].text.find(freeze_prototype_script()) != std::string::npos, lock);
    }
}

TEST(StartupScripts, NoPlaceholderIsLeftUnfilled)
{
    for (auto os_name : { "linux", "windows" }) {
        for (bool https : { false, true }) {
            auto builder = make_builder({ .os_name = std::string(os_name), .lock_prototypes = https });
            for (auto const& script : build_main(builder, { .window_label = "w", .web_view_label = "v", .use_https_scheme = https })) {
                EXPECT_EQ(script.text.find("__TEMPLATE_"), std::string::npos) << script.text.substr(0, 80);
                EXPECT_EQ(script.text.find("__RAW_"), std::string::npos) << script.text.substr(0, 80);
            }
        }
    }
}

TEST(StartupScripts, KeyIsOnlyInTheSendingScript)
{
    auto builder = make_builder();
    builder.add_module_script("module();");
    builder.add_page_api_script("api();");
    auto scripts = build_main(builder);
    ASSERT_GE(scripts.size(), 4u);
    for (size_t i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(count_of(scripts[i].text, test_key()), i == 1 ? 1u : 0u) << "script " << i;
    EXPECT_NE(scripts[1].text.find("JSON.parse('\"" + test_key() + "\"')"), std::string::npos);
    EXPECT_EQ(builder.relay_key(), "");
}

// Where the web view's relay carries every call, it alone gets the key.
TEST(StartupScripts, WhereTheRelayHoldsTheKeyNoScriptHasIt)
{
    auto builder = make_builder({ .os_name = std::string("linux"), .call_replies = true });
    builder.add_module_script("module();");
    builder.add_page_api_script("api();");
    for (auto const& script : build_main(builder))
        EXPECT_EQ(count_of(script.text, test_key()), 0u) << script.text.substr(0, 80);
    EXPECT_EQ(builder.relay_key(), test_key());
}

TEST(StartupScripts, KeyIsQuotedForTheScript)
{
    auto sending = build_sending_script("k'e\\y", "linux");
    ASSERT_FALSE(sending.is_error());
    EXPECT_NE(sending.value().find(R"(JSON.parse('"k\'e\\\\y"'))"), std::string::npos);
}

TEST(StartupScripts, LabelsAreJsonStringLiterals)
{
    auto scripts = build_main(make_builder(), { .window_label = "win", .web_view_label = "it's \"odd\" \\" });
    auto const& labels = scripts[2].text;
    EXPECT_NE(labels.find(R"(currentWindow: { label: "win" })"), std::string::npos) << labels;
    EXPECT_NE(labels.find(R"(currentWebview: { label: "it's \"odd\" \\" })"), std::string::npos) << labels;
    EXPECT_EQ(labels.find("JSON.parse"), std::string::npos);
}

TEST(StartupScripts, LabelThatIsNotUtf8FailsTheBuild)
{
    auto scripts = make_builder().build_for_web_view({ .window_label = "main", .web_view_label = "\xc3" });
    EXPECT_TRUE(scripts.is_error());
}

TEST(StartupScripts, CoreScriptCarriesOsNameAndScheme)
{
    for (bool https : { false, true }) {
        auto core = build_core_script("windows", https);
        ASSERT_FALSE(core.is_error());
        EXPECT_NE(core.value().find(R"(JSON.parse('"windows"'))"), std::string::npos);
        EXPECT_NE(core.value().find(https ? R"(JSON.parse('"https"'))" : R"(JSON.parse('"http"'))"), std::string::npos);
    }
}

TEST(StartupScripts, ModuleScriptIsWrappedInAFunction)
{
    EXPECT_EQ(wrap_module_script("x = 1;"), "(function () { x = 1; })();");
}

// The page side must spell the protocol's names as the native side does
// (both take them from page/wire_format.json).
TEST(StartupScripts, SendingScriptUsesTheWireNames)
{
    auto sending = build_sending_script(test_key(), "linux");
    ASSERT_FALSE(sending.is_error());
    for (auto name : { kInvokeKeyHeader, kCallbackHeader, kErrorCallbackHeader, kResponseKindHeader, kInvokeKeyMessageField })
        EXPECT_NE(sending.value().find(name), std::string::npos) << name;
    // Written in by the build from page/wire_format.json.
    EXPECT_NE(sending.value().find("'" + std::string(kFetchChannelDataCommandKey) + "'"), std::string::npos);
    EXPECT_NE(sending.value().find(R"(JSON.parse('"linux"'))"), std::string::npos);
}

} // namespace
} // namespace casement

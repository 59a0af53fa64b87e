#include "bridge/modules/event/event_module.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

struct EventAnswer {
    std::string kind; // "ok" or "error"
    nlohmann::json value;
};

class EventCommands : public ::testing::Test {
protected:
    // One call from the development deployment in the main window, through
    // the compiled-in grants.
    EventAnswer invoke(std::string_view command, nlohmann::json const& payload)
    {
        auto bridge = make_bridge(compiled_in_grants());
        bridge->register_module(std::make_shared<EventModule>(listeners));
        auto responses = call(*bridge, caller.context(), post("plugin%3Aevent%7C" + std::string(command), payload.dump()));
        EXPECT_EQ(responses.size(), 1u);
        if (responses.empty())
            return {};
        return { header(responses[0], "Casement-Response"), nlohmann::json::parse(body_text(responses[0])) };
    }

    std::shared_ptr<EventListeners> listeners = std::make_shared<EventListeners>();
    Caller caller;
};

TEST_F(EventCommands, ListenAnswersConsecutiveIds)
{
    nlohmann::json const listen = { { "event", "saved" }, { "target", { { "kind", "Any" } } }, { "handler", 5 } };
    auto first = invoke("listen", listen);
    auto second = invoke("listen", listen);
    EXPECT_EQ(first.kind, "ok");
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(second.value, 1);
    ASSERT_EQ(caller.page->scripts().size(), 2u);
    EXPECT_NE(caller.page->scripts()[1].find("Object.defineProperty(eventListeners, '1', { value: listener, configurable: true });"),
        std::string::npos);
}

struct BadArguments {
    char const* command;
    char const* payload;
    char const* message;
};

class EventCommandArguments : public EventCommands, public ::testing::WithParamInterface<BadArguments> { };

TEST_P(EventCommandArguments, AreRefusedWithTheArgumentError)
{
    auto answer = invoke(GetParam().command, nlohmann::json::parse(GetParam().payload));
    EXPECT_EQ(answer.kind, "error");
    EXPECT_EQ(answer.value, GetParam().message);
    EXPECT_TRUE(caller.page->scripts().empty());
}

INSTANTIATE_TEST_SUITE_P(EventModule, EventCommandArguments,
    ::testing::Values(
        BadArguments { "listen", R"({"event": "item saved", "target": {"kind": "Any"}, "handler": 1})",
            "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`." },
        BadArguments { "emit", R"({"event": "item.saved"})",
            "invalid args `event` for command `emit`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`." },
        BadArguments { "listen", R"({"event": "saved", "target": {"kind": "Window"}, "handler": 1})",
            "invalid args `target` for command `listen`: missing field `label`" },
        BadArguments { "listen", R"({"event": "saved", "target": {"kind": "Any"}, "handler": -1})",
            "invalid args `handler` for command `listen`: integer -1 is out of range" },
        BadArguments { "unlisten", R"({"event": "saved", "eventId": 4294967296})",
            "invalid args `eventId` for command `unlisten`: integer 4294967296 is out of range" },
        BadArguments { "emit_to", R"({"event": "saved"})",
            "invalid args `target` for command `emit_to`: command emit_to missing required key target" }));

TEST_F(EventCommands, EmitWithoutPayloadDeliversNull)
{
    invoke("listen", { { "event", "saved" }, { "target", { { "kind", "Any" } } }, { "handler", 5 } });
    auto answer = invoke("emit", { { "event", "saved" } });
    EXPECT_EQ(answer.kind, "ok");
    EXPECT_EQ(answer.value, nullptr);
    ASSERT_EQ(caller.page->scripts().size(), 2u);
    EXPECT_EQ(caller.page->scripts()[1],
        "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: 'saved', payload: null}, [0]) "
        "})()");
}

TEST_F(EventCommands, EmitToReachesOnlyMatchingListeners)
{
    invoke("listen", { { "event", "saved" }, { "target", { { "kind", "WebviewWindow" }, { "label", "main" } } }, { "handler", 5 } });
    invoke("listen", { { "event", "saved" }, { "target", { { "kind", "AnyLabel" }, { "label", "main" } } }, { "handler", 6 } });
    auto answer
        = invoke("emit_to", { { "target", { { "kind", "Window" }, { "label", "main" } } }, { "event", "saved" }, { "payload", { 1, 2 } } });
    EXPECT_EQ(answer.kind, "ok");
    ASSERT_EQ(caller.page->scripts().size(), 3u);
    EXPECT_NE(caller.page->scripts()[2].find("fn({event: 'saved', payload: [1,2]}, [1])"), std::string::npos);
}

TEST_F(EventCommands, UnlistenedListenerIsNoLongerNamed)
{
    invoke("listen", { { "event", "saved" }, { "target", { { "kind", "Any" } } }, { "handler", 5 } });
    invoke("listen", { { "event", "saved" }, { "target", { { "kind", "Any" } } }, { "handler", 6 } });
    auto answer = invoke("unlisten", { { "event", "saved" }, { "eventId", 0 } });
    EXPECT_EQ(answer.kind, "ok");
    EXPECT_EQ(answer.value, nullptr);
    invoke("emit", { { "event", "saved" }, { "payload", nullptr } });
    ASSERT_EQ(caller.page->scripts().size(), 3u);
    EXPECT_NE(caller.page->scripts()[2].find("payload: null}, [1])"), std::string::npos);
}

TEST_F(EventCommands, ListenFailsWhenThePageTakesNoScripts)
{
    caller.page->stop_accepting();
    auto answer = invoke("listen",
        { { "event", "casement://close-requested" }, { "target", { { "kind", "Window" }, { "label", "main" } } }, { "handler", 5 } });
    EXPECT_EQ(answer.kind, "error");
    EXPECT_EQ(answer.value, "the web view `main` cannot take scripts");
    EXPECT_FALSE(listeners->has_close_requested_listener("main"));
}

TEST(EventModulePageScript, DefinesTheUnregisterFunction)
{
    auto const script = event_module_page_script();
    EXPECT_EQ(script.find("__RAW_"), std::string::npos);
    EXPECT_NE(script.find("'__CASEMENT_EVENT_PLUGIN_INTERNALS__'"), std::string::npos);
    EXPECT_NE(script.find("unregisterListener: (event, eventId) => (function () {\n"
                          "        const listeners = (window['__internal_unstable_listeners_object_id__'] || {})[event]\n"
                          "        if (listeners) {\n"
                          "          window.__CASEMENT_INTERNALS__.unregisterCallback(listeners[eventId].handlerId)\n"
                          "        }\n"
                          "      })()\n"
                          "    \n"),
        std::string::npos)
        << script;
}

} // namespace

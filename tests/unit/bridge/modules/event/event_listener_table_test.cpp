#include "bridge/modules/event/listener_table.h"

#include "support/fake_page_script_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace casement;
using namespace casement::testing;

namespace {

using Kind = EventTarget::Kind;

EventName name(std::string_view text)
{
    auto parsed = EventName::parse(text);
    EXPECT_FALSE(parsed.is_error()) << text;
    return parsed.is_error() ? EventName::parse("").release_value() : parsed.release_value();
}

EventTarget labelled(Kind kind, std::string label = "main")
{
    return EventTarget::labelled(kind, std::move(label));
}

std::string delivery(std::string_view event, std::string_view payload, std::string_view ids)
{
    return "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '" + std::string(event)
        + "', payload: " + std::string(payload) + "}, " + std::string(ids) + ") })()";
}

class EventListenerTable : public ::testing::Test {
protected:
    EventId listen(std::string_view event, EventTarget const& target, std::shared_ptr<FakePageScriptSink> const& page = nullptr)
    {
        auto id = listeners.listen(page ? page : main, name(event), target, 7);
        EXPECT_FALSE(id.is_error()) << id.error().message();
        return id.is_error() ? 0 : id.value();
    }

    // The scripts queued since the listeners were registered.
    std::vector<std::string> deliveries(FakePageScriptSink const& page, size_t registrations) const
    {
        auto scripts = page.scripts();
        return std::vector<std::string>(scripts.begin() + static_cast<std::ptrdiff_t>(registrations), scripts.end());
    }

    // One listener of `event` for each kind, all labelled "main", then one
    // Window listener of another window: ids 0 to 6 in this order.
    void listen_with_every_target(std::string_view event)
    {
        listen(event, EventTarget::any());
        listen(event, labelled(Kind::AnyLabel));
        listen(event, EventTarget::app());
        listen(event, labelled(Kind::Window));
        listen(event, labelled(Kind::WebView));
        listen(event, labelled(Kind::WebViewWindow));
        listen(event, labelled(Kind::Window, "other"));
    }

    EventListeners listeners;
    std::shared_ptr<FakePageScriptSink> main = std::make_shared<FakePageScriptSink>("main");
};

TEST_F(EventListenerTable, IdsAreConsecutiveAcrossWebViewsAndEvents)
{
    auto other = std::make_shared<FakePageScriptSink>("other");
    EXPECT_EQ(listen("a", EventTarget::any()), 0u);
    EXPECT_EQ(listen("b", EventTarget::any(), other), 1u);
    EXPECT_EQ(listen("a", EventTarget::any()), 2u);
}

TEST_F(EventListenerTable, RegistrationScriptIsExact)
{
    listen("item:saved", labelled(Kind::WebViewWindow));
    ASSERT_EQ(main->scripts().size(), 1u);
    EXPECT_EQ(main->scripts()[0],
        "(function () {\n"
        "      if (window['__internal_unstable_listeners_object_id__'] === void 0) {\n"
        "        Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: Object.create(null) });\n"
        "      }\n"
        "      if (window['__internal_unstable_listeners_object_id__']['item:saved'] === void 0) {\n"
        "        Object.defineProperty(window['__internal_unstable_listeners_object_id__'], 'item:saved', { value: Object.create(null) "
        "});\n"
        "      }\n"
        "      const eventListeners = window['__internal_unstable_listeners_object_id__']['item:saved']\n"
        "      const listener = {\n"
        "        target: {\"kind\":\"WebviewWindow\",\"label\":\"main\"},\n"
        "        handlerId: 7\n"
        "      };\n"
        "      Object.defineProperty(eventListeners, '0', { value: listener, configurable: true });\n"
        "    })()\n"
        "  ");
}

TEST_F(EventListenerTable, EmitDeliversToEveryListenerOfTheEventOnly)
{
    listen("saved", labelled(Kind::Window));
    listen("other", EventTarget::any());
    listen("saved", EventTarget::app());
    ASSERT_FALSE(listeners.emit(name("saved"), nlohmann::json { { "a", 1 } }).is_error());
    EXPECT_EQ(deliveries(*main, 3), std::vector<std::string> { delivery("saved", R"({"a":1})", "[0,2]") });

    ASSERT_FALSE(listeners.emit(name("nobody"), nullptr).is_error());
    EXPECT_EQ(main->scripts().size(), 4u);
}

struct FilterCase {
    char const* description;
    EventTarget emit_target;
    char const* ids;
};

class EmitToFilter : public EventListenerTable, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(EmitToFilter, ReachesTheMatchingListeners)
{
    listen_with_every_target("saved");
    ASSERT_FALSE(listeners.emit_to(GetParam().emit_target, name("saved"), nullptr).is_error());
    EXPECT_EQ(deliveries(*main, 7), std::vector<std::string> { delivery("saved", "null", GetParam().ids) });
}

INSTANTIATE_TEST_SUITE_P(EventListeners, EmitToFilter,
    ::testing::Values(FilterCase { "Any", EventTarget::any(), "[0,1,2,3,4,5,6]" },
        FilterCase { "AnyLabel", labelled(Kind::AnyLabel), "[0,1,3,4,5]" }, FilterCase { "App", EventTarget::app(), "[0,2]" },
        FilterCase { "Window", labelled(Kind::Window), "[0,1,3]" }, FilterCase { "WindowOther", labelled(Kind::Window, "other"), "[0,6]" },
        FilterCase { "Unknown", labelled(Kind::WebView, "gone"), "[0]" }),
    [](auto const& test) { return std::string(test.param.description); });

struct ShellCase {
    char const* suffix;
    ShellEventRule rule;
    char const* ids;
};

class ShellEventFilter : public EventListenerTable, public ::testing::WithParamInterface<ShellCase> { };

TEST_P(ShellEventFilter, ReachesTheListenersOfItsRule)
{
    auto const event = "casement://" + std::string(GetParam().suffix);
    listen_with_every_target(event);
    listeners.emit_shell_event(GetParam().suffix, nullptr, GetParam().rule, "main");
    EXPECT_EQ(deliveries(*main, 7), std::vector<std::string> { delivery(event, "null", GetParam().ids) });
}

// The window rule leaves out AnyLabel listeners; the label rule takes every
// labelled listener with the label.
INSTANTIATE_TEST_SUITE_P(EventListeners, ShellEventFilter,
    ::testing::Values(ShellCase { "resize", ShellEventRule::Window, "[0,3,5]" },
        ShellCase { "drag-drop", ShellEventRule::Label, "[0,1,3,4,5]" }, ShellCase { "drag-leave", ShellEventRule::Label, "[0,1,3,4,5]" },
        ShellCase { "window-created", ShellEventRule::All, "[0,1,2,3,4,5,6]" }),
    [](auto const& test) {
        std::string test_name;
        for (char c : std::string_view(test.param.suffix))
            test_name += c == '-' ? '_' : c;
        return test_name;
    });

TEST_F(EventListenerTable, ShellEventCarriesItsPayload)
{
    listen("casement://resize", labelled(Kind::Window));
    listeners.emit_shell_event("resize", { { "width", 800 }, { "height", 600 } }, ShellEventRule::Window, "main");
    EXPECT_EQ(deliveries(*main, 1), std::vector<std::string> { delivery("casement://resize", R"({"height":600,"width":800})", "[0]") });
}

TEST_F(EventListenerTable, EachWebViewGetsItsOwnIds)
{
    auto other = std::make_shared<FakePageScriptSink>("other");
    listen("saved", EventTarget::any());
    listen("saved", EventTarget::any(), other);
    ASSERT_FALSE(listeners.emit(name("saved"), "x").is_error());
    EXPECT_EQ(deliveries(*main, 1), std::vector<std::string> { delivery("saved", R"("x")", "[0]") });
    EXPECT_EQ(deliveries(*other, 1), std::vector<std::string> { delivery("saved", R"("x")", "[1]") });
}

TEST_F(EventListenerTable, UnlistenForgetsOnlyThatId)
{
    listen("saved", EventTarget::any());
    listen("saved", EventTarget::any());
    listeners.unlisten(name("saved"), 0);
    listeners.unlisten(name("saved"), 99);
    listeners.unlisten(name("other"), 1);
    ASSERT_FALSE(listeners.emit(name("saved"), nullptr).is_error());
    EXPECT_EQ(deliveries(*main, 2), std::vector<std::string> { delivery("saved", "null", "[1]") });
}

TEST_F(EventListenerTable, CloseRequestedCountsOnlyListenersAimedAtTheWindow)
{
    auto const event = "casement://close-requested";
    listen(event, EventTarget::any());
    listen(event, labelled(Kind::AnyLabel));
    listen(event, labelled(Kind::WebView));
    listen(event, labelled(Kind::Window, "other"));
    listen("casement://resize", labelled(Kind::Window));
    EXPECT_FALSE(listeners.has_close_requested_listener("main"));
    EXPECT_TRUE(listeners.has_close_requested_listener("other"));

    auto id = listen(event, labelled(Kind::WebViewWindow));
    EXPECT_TRUE(listeners.has_close_requested_listener("main"));
    listeners.unlisten(name(event), id);
    EXPECT_FALSE(listeners.has_close_requested_listener("main"));

    listen(event, labelled(Kind::Window));
    EXPECT_TRUE(listeners.has_close_requested_listener("main"));
}

TEST_F(EventListenerTable, ForgottenWebViewKeepsNoListeners)
{
    auto other = std::make_shared<FakePageScriptSink>("other");
    listen("casement://close-requested", labelled(Kind::Window));
    listen("saved", EventTarget::any());
    listen("saved", EventTarget::any(), other);

    listeners.forget_web_view("main");
    EXPECT_FALSE(listeners.has_close_requested_listener("main"));
    ASSERT_FALSE(listeners.emit(name("saved"), nullptr).is_error());
    EXPECT_TRUE(deliveries(*main, 2).empty());
    EXPECT_EQ(deliveries(*other, 1), std::vector<std::string> { delivery("saved", "null", "[2]") });

    // A new document registers afresh; ids keep counting.
    EXPECT_EQ(listen("saved", EventTarget::any()), 3u);
}

TEST_F(EventListenerTable, PageThatTakesNoScriptsRecordsNothing)
{
    main->stop_accepting();
    auto id = listeners.listen(main, name("casement://close-requested"), labelled(Kind::Window), 7);
    ASSERT_TRUE(id.is_error());
    EXPECT_EQ(id.error().message(), "the web view `main` cannot take scripts");
    EXPECT_FALSE(listeners.has_close_requested_listener("main"));
}

TEST_F(EventListenerTable, DeliveryFailureEndsTheEmission)
{
    listen("saved", EventTarget::any());
    main->stop_accepting();
    auto emitted = listeners.emit(name("saved"), nullptr);
    ASSERT_TRUE(emitted.is_error());
    EXPECT_EQ(emitted.error().message(), "the web view `main` cannot take scripts");
}

TEST_F(EventListenerTable, WebViewThatIsGoneIsPassedOver)
{
    auto gone = std::make_shared<FakePageScriptSink>("gone");
    listen("saved", EventTarget::any(), gone);
    listen("saved", EventTarget::any());
    gone.reset();
    ASSERT_FALSE(listeners.emit(name("saved"), nullptr).is_error());
    EXPECT_EQ(deliveries(*main, 1), std::vector<std::string> { delivery("saved", "null", "[1]") });
}

} // namespace

#include "bridge/dispatch/page_bridge.h"

#include "bridge/modules/app/app_module.h"
#include "support/bridge_test_support.h"
#include "context/app_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

using namespace casement;
using namespace casement::testing;

namespace {

// A module for exercising dispatch: its commands are granted by the probe
// grant table of the test support.
class ProbeModule final : public Module {
public:
    ProbeModule()
    {
        m_commands
            .add("echo",
                [](CommandCall const& call) -> ErrorOr<InvocationResult> {
                    auto value = TRY(call.argument<nlohmann::json>("value"));
                    return InvocationResult::ok_value(value);
                })
            .add("throws", [](CommandCall const&) -> ErrorOr<InvocationResult> { throw std::runtime_error("library failure"); })
            .add(
                "worker",
                [this](CommandCall const&) -> ErrorOr<InvocationResult> {
                    worker_thread = std::this_thread::get_id();
                    return InvocationResult::ok_value("done");
                },
                CommandExecution::WorkerPool)
            .add("big",
                [](CommandCall const& call) -> ErrorOr<InvocationResult> {
                    auto size = TRY(call.argument<uint32_t>("size"));
                    std::string text = "{\"a\":\"" + std::string(size - 8, 'x') + "\"}";
                    return InvocationResult::ok_json(std::move(text));
                })
            .add("bytes", [](CommandCall const&) -> ErrorOr<InvocationResult> {
                return InvocationResult::ok_bytes({ 1, 2, 3 });
            });
    }
    std::string_view name() const override { return "probe"; }
    ModuleCommand const* find_command(std::string_view command) const override { return m_commands.find(command); }

    std::thread::id worker_thread;

private:
    CommandTable m_commands;
};

// A module that serves nothing, registered under a name that is taken.
class ShadowedProbe final : public Module {
public:
    std::string_view name() const override { return "probe"; }
};

struct BridgeFixture {
    std::unique_ptr<PageBridge> bridge;
    std::shared_ptr<ProbeModule> probe = std::make_shared<ProbeModule>();
    Caller caller;

    explicit BridgeFixture(GrantTable table)
        : bridge(make_bridge(std::move(table)))
    {
        bridge->register_module(std::make_shared<AppModule>(app_context()));
        bridge->register_module(probe);
        bridge->register_module(std::make_shared<ShadowedProbe>());
    }

    // The one answer of a custom-protocol call: its kind and body.
    std::pair<std::string, std::string> answer(ProtocolRequest request, std::string window = "main")
    {
        auto responses = call(*bridge, caller.context(std::move(window)), std::move(request));
        EXPECT_EQ(responses.size(), 1u);
        if (responses.size() != 1)
            return { "<no answer>", "" };
        EXPECT_EQ(responses[0].status, 200) << body_text(responses[0]);
        return { header(responses[0], "Casement-Response"), body_text(responses[0]) };
    }
};

ProtocolRequest from_origin(ProtocolRequest request, std::string origin)
{
    request.headers.insert_or_assign("Origin", std::move(origin));
    return request;
}

using BridgeAnswer = std::pair<std::string, std::string>;

TEST(PageBridgeCustomProtocol, PreflightIsAnsweredWithoutAnyCheck)
{
    BridgeFixture fixture(compiled_in_grants());
    ProtocolRequest request { .method = "OPTIONS", .path = "/anything", .headers = { { "Origin", "null" } }, .body = {}, .read_body = {} };
    CallerContext gone = fixture.caller.context();
    gone.web_view_exists = false;
    auto responses = call(*fixture.bridge, gone, std::move(request));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 200);
    EXPECT_TRUE(responses[0].body.empty());
    EXPECT_EQ(header(responses[0], "Access-Control-Allow-Headers"), "*");
}

TEST(PageBridgeCustomProtocol, OtherMethodsAreNotAllowed)
{
    BridgeFixture fixture(compiled_in_grants());
    auto request = post("plugin%3Aapp%7Cversion");
    request.method = "GET";
    auto responses = call(*fixture.bridge, fixture.caller.context(), std::move(request));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 405);
    EXPECT_EQ(body_text(responses[0]), "only POST and OPTIONS are allowed");
}

TEST(PageBridgeCustomProtocol, GoneWebViewAndUndecodableRequestsAre500)
{
    BridgeFixture fixture(compiled_in_grants());
    CallerContext gone = fixture.caller.context();
    gone.web_view_exists = false;
    auto responses = call(*fixture.bridge, gone, post("plugin%3Aapp%7Cversion"));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 500);
    EXPECT_EQ(body_text(responses[0]), "failed to acquire webview reference");

    auto undecodable = post("plugin%3Aapp%7Cversion");
    undecodable.headers.insert_or_assign("Origin", "null");
    responses = call(*fixture.bridge, fixture.caller.context(), std::move(undecodable));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 500);
    EXPECT_EQ(body_text(responses[0]), "Origin header is not a valid URL");
}

struct DispatchCase {
    char const* name;
    std::string encoded_key;
    std::string body;
    std::string origin;
    BridgeAnswer expected;
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> { };

TEST_P(Dispatch, ChecksInOrderAndAnswersOnce)
{
    BridgeFixture fixture(compiled_in_grants());
    auto const& c = GetParam();
    EXPECT_EQ(fixture.answer(from_origin(post(c.encoded_key, c.body), c.origin)), c.expected);
}

std::string const dev { kDevOrigin };
std::string const local { "casement://localhost" };

INSTANTIATE_TEST_SUITE_P(PageBridge, Dispatch,
    ::testing::Values(DispatchCase { "Served", "plugin%3Aapp%7Cversion", "{}", dev, { "ok", "\"1.0.0\"" } },
        // Refused before the arguments are looked at.
        DispatchCase { "RefusedWithMalformedArguments", "plugin%3Awindow%7Cset_title", R"({"label": 5})", dev,
            { "error", "\"Command plugin:window|set_title not allowed by ACL\"" } },
        DispatchCase { "RefusedWithPayloadThatIsNoObject", "plugin%3Awindow%7Cset_title", "[1, 2]", dev,
            { "error", "\"Command plugin:window|set_title not allowed by ACL\"" } },
        DispatchCase { "GrantedModuleThatDoesNotExist", "plugin%3Atray%7Cnew", "{}", dev, { "error", "\"plugin tray not found\"" } },
        DispatchCase { "GrantedCommandNotServed", "plugin%3Aapp%7Cregister_listener", "{}", dev,
            { "error", "\"Command register_listener not found\"" } },
        DispatchCase { "LogRefused", "plugin%3Alog%7Clog", "{}", dev, { "error", "\"Command plugin:log|log not allowed by ACL\"" } },
        DispatchCase { "ModuleKeyWithoutBar", "plugin%3Aapp", "{}", local, { "error", "\"Command plugin:app not allowed by ACL\"" } },
        DispatchCase { "ApplicationKeyFromRemotePage", "greet", "{}", dev, { "error", "\"Command greet not allowed by ACL\"" } },
        DispatchCase { "ApplicationKeyFromLocalPage", "greet%7Cx", "{}", local, { "error", "\"Command greet|x not found\"" } },
        DispatchCase { "FetchPassesTheCheckFromAnywhere", "plugin%3A__CASEMENT_CHANNEL__%7Cfetch", "{}", "https://evil.example",
            { "error", "\"plugin __CASEMENT_CHANNEL__ not found\"" } }),
    [](auto const& instance) { return std::string(instance.param.name); });

TEST(PageBridge, RefusalDoesNotReadABytesPayload)
{
    BridgeFixture fixture(compiled_in_grants());
    auto request = from_origin(post("plugin%3Awindow%7Cset_title", "{}"), dev);
    request.headers.erase("Content-Type");
    request.body = { 0xff, 0x00 };
    EXPECT_EQ(fixture.answer(std::move(request)), (BridgeAnswer { "error", "\"Command plugin:window|set_title not allowed by ACL\"" }));
}

TEST(PageBridge, FirstRegisteredModuleOfANameServes)
{
    BridgeFixture fixture(probe_grants());
    EXPECT_EQ(fixture.answer(post("plugin%3Aprobe%7Cecho", R"({"value": [1, "two"]})")), (BridgeAnswer { "ok", R"([1,"two"])" }));
}

TEST(PageBridge, BytesPayloadWhereAValueIsNeeded)
{
    BridgeFixture fixture(probe_grants());
    auto request = post("plugin%3Aprobe%7Cecho", "raw");
    request.headers.erase("Content-Type");
    EXPECT_EQ(fixture.answer(std::move(request)),
        (BridgeAnswer { "error",
            "\"invalid args `value` for command `echo`: command echo expected a value for key value but the IPC call used a bytes "
            "payload\"" }));
}

TEST(PageBridge, EmptyJsonBodyReachesTheCommandAsAnEmptyObject)
{
    BridgeFixture fixture(probe_grants());
    EXPECT_EQ(fixture.answer(post("plugin%3Aprobe%7Cecho", "")),
        (BridgeAnswer { "error", "\"invalid args `value` for command `echo`: command echo missing required key value\"" }));
}

TEST(PageBridge, CommandThatThrowsIsStillAnsweredOnce)
{
    BridgeFixture fixture(probe_grants());
    EXPECT_EQ(fixture.answer(post("plugin%3Aprobe%7Cthrows")), (BridgeAnswer { "error", "\"library failure\"" }));
}

TEST(PageBridge, WorkerPoolCommandsRunOffTheCallingThread)
{
    BridgeFixture fixture(probe_grants());
    EXPECT_EQ(fixture.answer(post("plugin%3Aprobe%7Cworker")), (BridgeAnswer { "ok", "\"done\"" }));
    EXPECT_NE(fixture.probe->worker_thread, std::thread::id {});
    EXPECT_NE(fixture.probe->worker_thread, std::this_thread::get_id());
}

TEST(PageBridge, WorkerPoolCommandsAfterShutdownAreAnsweredWithAnError)
{
    BridgeFixture fixture(probe_grants());
    fixture.bridge->shutdown();
    EXPECT_EQ(fixture.answer(post("plugin%3Aprobe%7Cworker")), (BridgeAnswer { "error", "\"the bridge is shutting down\"" }));
}

TEST(PageBridge, GrantsFollowTheCallingWindow)
{
    BridgeFixture fixture(compiled_in_grants());
    EXPECT_EQ(fixture.answer(post("plugin%3Aapp%7Cversion"), "settings"),
        (BridgeAnswer { "error", "\"Command plugin:app|version not allowed by ACL\"" }));
}

// A wrong invocation key drops the call: no answer, and one line on standard
// error that names neither the run's key nor the presented one.
// A request with a wrong key is finished (so that neither it nor its body
// stays held), but with a 403 that carries no response kind and so settles
// no call; its body is never read.
TEST(PageBridgeInvocationKey, WrongKeyOnTheCustomProtocolSettlesNoCall)
{
    for (std::string wrong_key : { "presented-wrong-key!", "" }) {
        BridgeFixture fixture(compiled_in_grants());
        // A command that the access check would refuse: the key comes first.
        auto request = post("plugin%3Awindow%7Cset_title");
        request.headers.insert_or_assign("Casement-Invoke-Key", wrong_key);
        bool body_read = false;
        request.read_body = [&body_read](size_t) -> ErrorOr<RawBytes> {
            body_read = true;
            return RawBytes {};
        };

        ::testing::internal::CaptureStderr();
        auto responses = call(*fixture.bridge, fixture.caller.context(), std::move(request));
        std::string logged = ::testing::internal::GetCapturedStderr();

        ASSERT_EQ(responses.size(), 1u) << wrong_key;
        EXPECT_EQ(responses[0].status, 403);
        EXPECT_EQ(header(responses[0], "Casement-Response"), "<absent>");
        EXPECT_EQ(header(responses[0], "Access-Control-Allow-Origin"), "*");
        EXPECT_TRUE(responses[0].body.empty());
        EXPECT_FALSE(body_read);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
        EXPECT_NE(logged.find("invocation key did not match"), std::string::npos) << logged;
        EXPECT_EQ(logged.find(test_key_text()), std::string::npos);
        EXPECT_EQ(logged.find("presented-wrong-key!"), std::string::npos);
    }
}

// Bodies are read only once the headers pass, and never past the limit.
TEST(PageBridgeCustomProtocol, BodiesOverTheLimitAreRefusedWithoutBeingRead)
{
    BridgeFixture fixture(compiled_in_grants());
    auto request = post("plugin%3Aapp%7Cversion", "");
    size_t asked_limit = 0;
    request.read_body = [&asked_limit](size_t limit) -> ErrorOr<RawBytes> {
        asked_limit = limit;
        return body_too_large();
    };
    auto responses = call(*fixture.bridge, fixture.caller.context(), std::move(request));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(asked_limit, kMaxRequestBodyBytes);
    EXPECT_EQ(responses[0].status, 500);
    EXPECT_EQ(body_text(responses[0]), "the request body is larger than the limit of 33554432 bytes");

    // A body handed over whole is held to the same limit.
    BridgeFixture whole(compiled_in_grants());
    auto large = post("plugin%3Aapp%7Cversion", "");
    large.body.assign(kMaxRequestBodyBytes + 1, ' ');
    auto refused = call(*whole.bridge, whole.caller.context(), std::move(large));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(body_text(refused[0]), "the request body is larger than the limit of 33554432 bytes");
}

// Answers, listeners and channels act on the top-level document, so only
// that document's origin is served; its same-origin frames still are.
TEST(PageBridge, OnlyTheTopLevelDocumentsOriginIsServed)
{
    struct Case {
        std::string top;
        std::string origin;
        bool served;
    };
    Case const cases[] = {
        { "https://dev.quillet.norvane-apps.com/?desktop=1", "https://dev.quillet.norvane-apps.com", true },
        { "https://dev.quillet.norvane-apps.com/a/b", "https://dev.quillet.norvane-apps.com:443", true },
        // The front end framed by a stranger's page.
        { "https://evil.example/", "https://dev.quillet.norvane-apps.com", false },
        // A granted origin framed inside the front end.
        { "https://dev.quillet.norvane-apps.com/", "https://app.quillet.norvane-apps.com", false },
        { "https://dev.quillet.norvane-apps.com:8443/", "https://dev.quillet.norvane-apps.com", false },
        { "http://dev.quillet.norvane-apps.com/", "https://dev.quillet.norvane-apps.com", false },
        { "casement://localhost/index.html", "casement://localhost", true },
        // A web view whose document is not known serves nothing.
        { "", "https://dev.quillet.norvane-apps.com", false },
    };
    for (auto const& c : cases) {
        BridgeFixture fixture(compiled_in_grants());
        auto caller = fixture.caller.context();
        caller.top_document_address = c.top.empty() ? Url {} : url(c.top);
        auto responses = call(*fixture.bridge, caller, from_origin(post("plugin%3Aapp%7Cversion"), c.origin));
        ASSERT_EQ(responses.size(), 1u) << c.top;
        if (c.served) {
            EXPECT_EQ(header(responses[0], "Casement-Response"), "ok") << c.top << " " << c.origin;
        } else {
            EXPECT_EQ(header(responses[0], "Casement-Response"), "error") << c.top << " " << c.origin;
            EXPECT_EQ(body_text(responses[0]),
                "\"Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document\"");
        }
    }
}

TEST(PageBridgeInvocationKey, WrongKeyOnTheMessageTransportQueuesNoScript)
{
    BridgeFixture fixture(compiled_in_grants());
    ::testing::internal::CaptureStderr();
    fixture.bridge->handle_posted_message(fixture.caller.context(), message_text("plugin:app|version", {}, nullptr, test_key_text() + "x"),
        url("https://dev.quillet.norvane-apps.com/?desktop=1"));
    std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fixture.caller.page->scripts().empty());
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
    EXPECT_EQ(logged.find(test_key_text()), std::string::npos);
}

// Message transport: answers come back as scripts queued in the page.
struct MessageFixture : BridgeFixture {
    using BridgeFixture::BridgeFixture;

    std::vector<std::string> post_message(std::string const& text, std::string document = "https://dev.quillet.norvane-apps.com/?desktop=1")
    {
        bridge->handle_posted_message(caller.context(), text, url(document));
        bridge->shutdown();
        return caller.page->scripts();
    }
};

TEST(PageBridgeMessages, SuccessIsADirectAnswerToTheSuccessCallback)
{
    MessageFixture fixture(compiled_in_grants());
    EXPECT_EQ(fixture.post_message(message_text("plugin:app|version")),
        (std::vector<std::string> { R"(window.__CASEMENT_INTERNALS__.runCallback(11, "1.0.0"))" }));
}

TEST(PageBridgeMessages, FailureGoesToTheErrorCallback)
{
    MessageFixture fixture(compiled_in_grants());
    EXPECT_EQ(fixture.post_message(message_text("plugin:window|set_title", { { "label", 5 } })),
        (std::vector<std::string> {
            R"(window.__CASEMENT_INTERNALS__.runCallback(22, "Command plugin:window|set_title not allowed by ACL"))" }));
}

TEST(PageBridgeMessages, DocumentAddressDecidesTheOrigin)
{
    MessageFixture fixture(compiled_in_grants());
    EXPECT_EQ(fixture.post_message(message_text("greet"), std::string(kLocalPage)),
        (std::vector<std::string> { R"(window.__CASEMENT_INTERNALS__.runCallback(22, "Command greet not found"))" }));
}

TEST(PageBridgeMessages, UnreadableMessageIsReportedToTheConsole)
{
    MessageFixture fixture(compiled_in_grants());
    EXPECT_EQ(fixture.post_message(R"({"callback": 1})"), (std::vector<std::string> { R"(console.error("missing field `cmd`"))" }));
}

TEST(PageBridgeMessages, NothingHappensWhenTheWebViewIsGone)
{
    MessageFixture fixture(compiled_in_grants());
    CallerContext gone = fixture.caller.context();
    gone.web_view_exists = false;
    fixture.bridge->handle_posted_message(gone, "not json", url(kLocalPage));
    fixture.bridge->handle_posted_message(gone, message_text("plugin:app|version"), url(kLocalPage));
    EXPECT_TRUE(fixture.caller.page->scripts().empty());
}

// A channel whose sender the engine names (WebView2's) needs no key: a
// message without one, or with a wrong one, is served, and judged by the
// origin of the document the engine names. The other channel still asks for
// the key.
TEST(PageBridgeMessages, ASenderTheEngineNamesNeedsNoKey)
{
    std::string const top = "https://dev.quillet.norvane-apps.com/?desktop=1";
    auto keyless = nlohmann::json::parse(message_text("plugin:app|version"));
    keyless.erase("__CASEMENT_INVOKE_KEY__");
    std::string const served = R"(window.__CASEMENT_INTERNALS__.runCallback(11, "1.0.0"))";
    struct Case {
        char const* name;
        std::string text;
        std::string document;
        std::string script;
    };
    Case const cases[] = {
        { "without a key", keyless.dump(), top, served },
        { "with a wrong key", message_text("plugin:app|version", {}, nullptr, test_key_text() + "x"), top, served },
        { "from another origin", keyless.dump(), "https://frame.example/ad.html",
            R"(window.__CASEMENT_INTERNALS__.runCallback(22, "Command plugin:app|version not allowed: the caller is not of the origin of the web view's top-level document"))" },
    };
    for (auto const& each : cases) {
        MessageFixture fixture(compiled_in_grants());
        CallerContext caller = fixture.caller.context();
        caller.top_document_address = url(top);
        fixture.bridge->handle_sender_named_message(caller, each.text, url(each.document));
        fixture.bridge->shutdown();
        EXPECT_EQ(fixture.caller.page->scripts(), (std::vector<std::string> { each.script })) << each.name;
    }
    MessageFixture keyed(compiled_in_grants());
    EXPECT_EQ(
        keyed.post_message(keyless.dump()), (std::vector<std::string> { R"(console.error("missing field `__CASEMENT_INVOKE_KEY__`"))" }));
}

TEST(PageBridgeMessages, BlockedCustomProtocolKeepsLargeObjectsInOneDirectScript)
{
    MessageFixture fixture(probe_grants());
    auto scripts = fixture.post_message(message_text("plugin:probe|big", { { "size", 9000 } }, { { "customProtocolIpcBlocked", true } }));
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_TRUE(scripts[0].starts_with(R"(window.__CASEMENT_INTERNALS__.runCallback(11, {"a":"xxx)")) << scripts[0].substr(0, 80);
    EXPECT_EQ(fixture.bridge->parked_payloads()->size(), 0u);
}

TEST(PageBridgeMessages, WithTheCustomProtocolLargeObjectsAreParked)
{
    MessageFixture fixture(probe_grants());
    auto scripts = fixture.post_message(message_text("plugin:probe|big", { { "size", 9000 } }));
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].find("\"a\":\"xxx"), std::string::npos);
    EXPECT_EQ(fixture.bridge->parked_payloads()->size(), 1u);
}

TEST(PageBridgeMessages, WorkerPoolAnswersAreQueuedToo)
{
    MessageFixture fixture(probe_grants());
    EXPECT_EQ(fixture.post_message(message_text("plugin:probe|worker")),
        (std::vector<std::string> { R"(window.__CASEMENT_INTERNALS__.runCallback(11, "done"))" }));
}

// Calls posted for a reply: answers come back through the reply, except
// binary results, which a reply cannot carry: those are answered as on the
// message transport.
struct ReplyFixture : BridgeFixture {
    using BridgeFixture::BridgeFixture;
    using Replies = std::vector<std::pair<bool, std::string>>;

    // `reply_open`: false for a call whose batch has been replied already,
    // whose replier refuses every answer.
    Replies post_call(std::string const& text, CallerContext const& context, bool reply_open = true)
    {
        auto replies = std::make_shared<Replies>();
        bridge->handle_posted_call(context, text, url("https://dev.quillet.norvane-apps.com/?desktop=1"), recorder(replies, reply_open));
        return *replies;
    }
    Replies post_call(std::string const& text) { return post_call(text, caller.context()); }

    static PageBridge::PostedCallReply recorder(std::shared_ptr<Replies> replies, bool reply_open = true)
    {
        return [replies, reply_open](platform::CallReply& reply) {
            if (reply_open)
                replies->emplace_back(reply.success, std::move(reply.json_text));
            return reply_open;
        };
    }
};

TEST(PageBridgeReplies, AnswersAreRepliesAndBinaryResultsAreParked)
{
    ReplyFixture fixture(probe_grants());
    using Replies = ReplyFixture::Replies;
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|echo", { { "value", { 1, "a" } } })), (Replies { { true, R"([1,"a"])" } }));
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|throws")), (Replies { { false, R"("library failure")" } }));
    EXPECT_EQ(fixture.post_call(R"({"callback": 1})"), (Replies { { false, R"("missing field `cmd`")" } }));
    EXPECT_TRUE(fixture.caller.page->scripts().empty());

    // Nothing for a wrong key or a web view that is gone.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|echo", { { "value", 1 } }, nullptr, test_key_text() + "x")), Replies {});
    ::testing::internal::GetCapturedStderr();
    CallerContext gone = fixture.caller.context();
    gone.web_view_exists = false;
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|echo", { { "value", 1 } }), gone), Replies {});
    EXPECT_TRUE(fixture.caller.page->scripts().empty());

    // Bytes: no reply, but the message transport's answer for the success
    // callback (a small result inline, a large one parked for a fetch).
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|bytes")), Replies {});
    EXPECT_EQ(fixture.caller.page->scripts(),
        (std::vector<std::string> { "window.__CASEMENT_INTERNALS__.runCallback(11, new Uint8Array([1,2,3]).buffer)" }));
}

TEST(PageBridgeReplies, WorkerPoolCommandsReplyFromTheWorker)
{
    ReplyFixture fixture(probe_grants());
    auto replies = std::make_shared<ReplyFixture::Replies>();
    fixture.bridge->handle_posted_call(fixture.caller.context(), message_text("plugin:probe|worker"),
        url("https://dev.quillet.norvane-apps.com/?desktop=1"), ReplyFixture::recorder(replies));
    fixture.bridge->shutdown();
    EXPECT_EQ(*replies, (ReplyFixture::Replies { { true, R"("done")" } }));
}

// A call posted with others whose common reply went before its answer was
// ready: the answer comes as a script, as on the message transport.
TEST(PageBridgeReplies, AnswersTheirReplyRefusesComeAsScripts)
{
    ReplyFixture fixture(probe_grants());
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|echo", { { "value", { 1, "a" } } }), fixture.caller.context(), false),
        ReplyFixture::Replies {});
    EXPECT_EQ(fixture.post_call(message_text("plugin:probe|throws"), fixture.caller.context(), false), ReplyFixture::Replies {});
    EXPECT_EQ(fixture.caller.page->scripts(),
        (std::vector<std::string> { R"(window.__CASEMENT_INTERNALS__.runCallback(11, [1,"a"]))",
            R"(window.__CASEMENT_INTERNALS__.runCallback(22, "library failure"))" }));
}

} // namespace

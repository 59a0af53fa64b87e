// Cost of one page call on the native side over the custom protocol: decode
// the request, classify the origin, check the invocation key, run the access
// check, dispatch to "plugin:app|version" and build the response. The
// request is copied into the bridge on every iteration, as the shell hands
// over a fresh one per call.

#include "base/percent_encoding.h"
#include "bridge/transport/custom_protocol.h"
#include "bridge/transport/invocation_key.h"
#include "bridge/modules/app/app_module.h"
#include "bridge/transport/origin_classifier.h"
#include "bridge/dispatch/page_bridge.h"
#include "context/app_context.h"
#include "context/grants/grant_table_guard.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace casement;

namespace {

constexpr char const* dev_origin = "https://dev.quillet.norvane-apps.com";
constexpr char const* prod_origin = "https://app.quillet.norvane-apps.com";

template<typename T> T or_abort(ErrorOr<T> result)
{
    if (result.is_error()) {
        std::fprintf(stderr, "bridge bench set-up: %s\n", result.error().message().c_str());
        std::abort();
    }
    return result.release_value();
}

class NoPage final : public PageScriptSink {
public:
    bool evaluate_script(std::string) override { return true; }
    std::string const& web_view_label() const override { return m_label; }

private:
    std::string m_label { "main" };
};

struct Setup {
    InvocationKey key = InvocationKey::from_bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
    std::unique_ptr<PageBridge> bridge;
    CallerContext caller { .window_label = "main",
        .web_view_label = "main",
        .page = std::make_shared<NoPage>(),
        .web_view_exists = true,
        .top_document_address = std::nullopt };
    ProtocolRequest request;

    Setup()
    {
        BuildValues values { .display_name = "Quillet Dev",
            .version_text = "1.0.0",
            .app_id = "com.norvane.quillet.desktop.dev",
            .origins = { .development = dev_origin, .production = prod_origin } };
        auto context = or_abort(AppContext::create(values, nullptr));
        bridge = std::make_unique<PageBridge>(std::make_shared<GrantTableGuard>(std::move(context.grants)), key,
            or_abort(OriginClassifier::create(kLocalOriginCustomScheme)));
        bridge->register_module(std::make_shared<AppModule>(context));

        request.method = "POST";
        request.path = "/plugin%3Aapp%7Cversion";
        request.headers = {
            { "Accept", "*/*" },
            { "Content-Type", "application/json" },
            { "Casement-Invoke-Key", std::string(key.text_for_page_script()) },
            { "Origin", dev_origin },
            { "Referer", std::string(dev_origin) + "/?desktop=1" },
            { "Casement-Callback", "3141592653" },
            { "Casement-Error", "2718281828" },
        };
        request.body = { '{', '}' };
    }
};

// Counts the answers with status 200; every iteration must give one.
struct Answers {
    size_t ok { 0 };
    auto responder()
    {
        return [this](ProtocolResponse response) {
            ok += response.status == 200 ? 1 : 0;
            benchmark::DoNotOptimize(response);
        };
    }
    void check(benchmark::State& state) const
    {
        if (ok != static_cast<size_t>(state.iterations()))
            state.SkipWithError("a call was not answered with 200");
    }
};

void custom_protocol_call_to_app_version(benchmark::State& state)
{
    Setup setup;
    Answers answers;
    auto respond = answers.responder();
    for (auto _ : state)
        setup.bridge->handle_custom_protocol(setup.caller, setup.request, respond);
    answers.check(state);
}
BENCHMARK(custom_protocol_call_to_app_version);

// The bare twin: a handler that takes the same request as the shell does (a
// fresh copy), does what any handler of it must (reads the command from the
// address and the body as its content type says) and answers with the same
// headers and body, with no origin, key or access checks and no dispatch.
void bare_answer_to_the_same_request(benchmark::State& state)
{
    Setup setup;
    Answers answers;
    auto respond = answers.responder();
    for (auto _ : state) {
        ProtocolRequest request = setup.request;
        benchmark::DoNotOptimize(request);
        std::string_view path = request.path;
        std::string command = percent_decode(path.substr(path.empty() ? 0 : 1));
        auto type = request.headers.find("Content-Type");
        std::string_view body(reinterpret_cast<char const*>(request.body.data()), request.body.size());
        bool known = command == "plugin:app|version" && type != request.headers.end() && type->second == "application/json"
            && (body.empty() || body == "{}");
        ProtocolResponse response;
        response.status = known ? 200 : 404;
        response.headers = {
            { "Access-Control-Allow-Origin", "*" },
            { "Access-Control-Expose-Headers", "Casement-Response" },
            { "Casement-Response", "ok" },
            { "Content-Type", "application/json" },
        };
        response.body = { '"', '1', '.', '0', '.', '0', '"' };
        respond(std::move(response));
    }
    answers.check(state);
}
BENCHMARK(bare_answer_to_the_same_request);

} // namespace

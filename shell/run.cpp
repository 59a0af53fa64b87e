#include "shell/run.h"
#include "base/fatal.h"
#include "platform/app_identity.h"
#include "shell/app_builder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace casement {

namespace {

constexpr char kContextThreadName[] = "casement-generated-context-build";
constexpr size_t kContextThreadStackSize = 8 * 1024 * 1024;

template<typename T>
T unwrap_or_abort(ErrorOr<T> result, std::string_view what, std::source_location location = std::source_location::current())
{
    if (result.is_error())
        abort_start(std::string(what) + ": " + result.error().message(), location);
    return result.release_value();
}

// Builds the context on a thread of its own with a large stack; the result
// moves to the calling thread when the thread is joined.
AppContext build_context_on_its_thread(std::unique_ptr<AssetStore> assets)
{
    std::optional<AppContext> context;
    auto thread = platform::spawn_thread(kContextThreadName, kContextThreadStackSize, [&context, &assets] {
        auto result = AppContext::create(build_values(), std::move(assets));
        if (result.is_error()) {
            write_abort_report("unexpected error value while creating the application context: " + result.error().message());
            return;
        }
        context.emplace(result.release_value());
    });
    auto handle = unwrap_or_abort(std::move(thread), "unable to create thread with 8MiB stack");
    handle->join();
    if (!context) {
        std::fputs("the generated application context failed during creation\n", stderr);
        exit_fatal();
    }
    return std::move(*context);
}

} // namespace

void run()
{
    // Before the backend starts its toolkit: the first window is shown under
    // the identity the process has by then.
    platform::set_application_identity(build_values().app_id);
    auto builder = unwrap_or_abort(AppBuilder::create_default(platform::fill_random), "unable to draw the invocation key");
    builder.setup([](App&) -> ErrorOr<void> { return {}; });

    auto assets = unwrap_or_abort(EmbeddedAssetStore::create(build_values().front_end()), "the embedded asset table is malformed");
    auto context = build_context_on_its_thread(std::make_unique<EmbeddedAssetStore>(std::move(assets)));

    auto app = unwrap_or_abort(std::move(builder).build(std::move(context)), "error while running the casement application");
    auto result = app->run();
    if (result.is_error())
        abort_start("Failed to setup app: " + result.error().message());
    app.reset();
    std::exit(0);
}

int start_runtime(int, char**, void (*entry)())
{
    std::set_terminate([] {
        std::string message = "uncaught exception";
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (std::exception const& exception) {
                message += std::string(": ") + exception.what();
            } catch (...) {
            }
        }
        abort_start(message);
    });
    entry();
    return 0;
}

} // namespace casement

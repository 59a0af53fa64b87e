// Cost of the grant lookup that every page call passes: a granted key from
// a remote page (copies one grant out), and a refused key (no allocation).

#include "base/url.h"
#include "context/grants/grant_table.h"
#include "context/grants/grant_table_guard.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>

using namespace casement;

namespace {

GrantTableGuard const& grants()
{
    static GrantTableGuard const guard = [] {
        auto table = GrantTable::resolve_compiled_in("https://dev.quillet.norvane-apps.com", "https://app.quillet.norvane-apps.com");
        if (table.is_error()) {
            std::fprintf(stderr, "grant table: %s\n", table.error().message().c_str());
            std::abort();
        }
        return GrantTableGuard(table.release_value());
    }();
    return guard;
}

OriginClass production_page()
{
    auto url = Url::parse("https://app.quillet.norvane-apps.com/lists/today?desktop=1");
    if (url.is_error())
        std::abort();
    return OriginClass::remote(url.release_value());
}

void granted_key_from_remote_origin(benchmark::State& state)
{
    auto const& guard = grants();
    auto const origin = production_page();
    for (auto _ : state) {
        auto granted = guard.lookup("plugin:window|title", "main", "main", origin);
        benchmark::DoNotOptimize(granted);
    }
}
BENCHMARK(granted_key_from_remote_origin);

void refused_key_from_remote_origin(benchmark::State& state)
{
    auto const& guard = grants();
    auto const origin = production_page();
    for (auto _ : state) {
        auto granted = guard.lookup("plugin:window|set_title", "main", "main", origin);
        benchmark::DoNotOptimize(granted);
    }
}
BENCHMARK(refused_key_from_remote_origin);

} // namespace

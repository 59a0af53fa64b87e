/*
 * Checks how a web address on a shell host is turned back into its custom scheme, and how the
 * matching request filter is written. A table pairs each address with the result expected of
 * scheme_address, where an empty scheme means refusal, and one loop runs through it; scheme_filter
 * is checked afterwards.
 */
#include "platform/win32/webview2/scheme_address.h"

#include <gtest/gtest.h>

namespace casement::platform {

TEST(SchemeAddress, TakesOnlyTheShellsOwnLocalhostHosts)
{
    std::vector<std::string> const schemes { "ipc", "casement" };
    struct Case {
        std::string_view address;
        bool https;
        std::optional<std::string> scheme;
        std::string canonical;
        // Drops the query and fragment that canonical keeps, and is "/" for an address without a
        // path, where canonical gains no slash.
        std::string path;
    };
    Case const cases[] = {
        { "http://ipc.localhost/plugin%3Aapp%7Cversion", false, "ipc", "ipc://localhost/plugin%3Aapp%7Cversion",
            "/plugin%3Aapp%7Cversion" },
        { "http://casement.localhost/", false, "casement", "casement://localhost/", "/" },
        { "http://casement.localhost", false, "casement", "casement://localhost", "/" },
        { "http://casement.localhost/a/b.js?x=1#top", false, "casement", "casement://localhost/a/b.js?x=1#top", "/a/b.js" },
        { "https://ipc.localhost/x", true, "ipc", "ipc://localhost/x", "/x" },
        // The other http scheme, a port, a longer host, another host.
        { "https://ipc.localhost/x", false, std::nullopt, "", "" },
        { "http://ipc.localhost/x", true, std::nullopt, "", "" },
        { "http://ipc.localhost:8080/x", false, std::nullopt, "", "" },
        { "http://ipc.localhost.example/x", false, std::nullopt, "", "" },
        { "http://evil.example/ipc.localhost/", false, std::nullopt, "", "" },
        { "http://asset.localhost/x", false, std::nullopt, "", "" },
    };
    for (auto const& each : cases) {
        auto address = scheme_address(each.address, schemes, each.https);
        // A mismatch ends the test here, so past this line a found address implies that
        // each.scheme holds a value.
        ASSERT_EQ(address.has_value(), each.scheme.has_value()) << each.address;
        if (!address)
            continue;
        EXPECT_EQ(address->scheme, *each.scheme) << each.address;
        EXPECT_EQ(address->canonical_uri, each.canonical) << each.address;
        EXPECT_EQ(address->path, each.path) << each.address;
    }
    EXPECT_EQ(scheme_filter("ipc", false), "http://ipc.localhost/*");
    EXPECT_EQ(scheme_filter("casement", true), "https://casement.localhost/*");
}

} // namespace casement::platform

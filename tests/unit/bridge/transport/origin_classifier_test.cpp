#include "bridge/transport/origin_classifier.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace casement;
using namespace casement::testing;

namespace {

struct OriginCase {
    std::string local_origin;
    std::optional<std::string> frontend;
    std::vector<std::string> schemes;
    std::string address;
    bool local;
};

class OriginClassification : public ::testing::TestWithParam<OriginCase> { };

TEST_P(OriginClassification, TellsLocalFromRemote)
{
    auto const& c = GetParam();
    std::optional<Url> frontend;
    if (c.frontend)
        frontend = url(*c.frontend);
    auto classifier = OriginClassifier::create(c.local_origin, frontend, c.schemes);
    ASSERT_FALSE(classifier.is_error()) << classifier.error().message();
    auto origin = classifier.value().classify(url(c.address));
    EXPECT_EQ(origin.is_local(), c.local) << c.address;
    if (!c.local) {
        EXPECT_EQ(origin.remote_url()->href(), url(c.address).href());
    }
}

std::string const custom { kLocalOriginCustomScheme };
std::string const http { kLocalOriginHttp };

INSTANTIATE_TEST_SUITE_P(OriginClassifier, OriginClassification,
    ::testing::Values(
        // Where the web view serves the local scheme under its own name.
        OriginCase { custom, {}, {}, "casement://localhost/index.html?x=1", true },
        OriginCase { custom, {}, {}, "casement://localhost", true }, OriginCase { custom, {}, {}, "casement://other/", false },
        // There "*.localhost" is any server on the loopback interface.
        OriginCase { custom, {}, {}, "http://casement.localhost/", false },
        OriginCase { custom, {}, {}, "https://casement.localhost/", false },
        OriginCase { custom, {}, {}, "http://casement.localhost:8080/", false },
        OriginCase { custom, {}, {}, "casement://localhost:8080/", false },
        // The local origin's bare host name is not the program's own.
        OriginCase { custom, {}, {}, "http://localhost:3000/", false },
        OriginCase { custom, {}, {}, "https://dev.quillet.norvane-apps.com/?desktop=1", false },
        OriginCase { custom, {}, {}, "https://casement.localhost.example/", false },
        // Where the web view maps it onto http.
        OriginCase { http, {}, {}, "http://casement.localhost/index.html", true },
        OriginCase { http, {}, {}, "https://casement.localhost/", true },
        OriginCase { http, {}, {}, "http://casement.localhost:81/", true }, OriginCase { http, {}, {}, "casement://localhost/", false },
        // A front end given as an address is the base address.
        OriginCase { custom, "https://front.example:8443/app/", {}, "https://front.example:8443/other?q", true },
        OriginCase { custom, "https://front.example:8443/app/", {}, "https://front.example/", false },
        OriginCase { custom, "https://front.example/", {}, "https://front.example:443/x", true },
        OriginCase { custom, "https://front.example/", {}, "casement://localhost/", false },
        // Schemes registered for every web view.
        OriginCase { http, {}, { "asset" }, "http://asset.localhost/a.png", true },
        OriginCase { custom, {}, { "asset" }, "http://asset.localhost/a.png", false },
        OriginCase { custom, {}, { "asset" }, "asset://localhost/a.png", false },
        OriginCase { custom, {}, {}, "http://asset.localhost/a.png", false }));

TEST(OriginClassifier, RefusesALocalOriginThatIsNoUrl)
{
    EXPECT_TRUE(OriginClassifier::create("localhost").is_error());
}

} // namespace

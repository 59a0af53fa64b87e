#include "base/url.h"
#include "support/test_data.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

using casement::ErrorKind;
using casement::ErrorOr;
using casement::Url;

namespace {

constexpr char idn_error[] = "internationalised domain names are not supported";

// A byte above 0x7F, or one written as %8X..%FX: the only way a host can
// need the IDNA mapping.
bool holds_non_ascii(std::string_view text)
{
    auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return true;
        if (text[i] == '%' && i + 2 < text.size() && std::strchr("89abcdefABCDEF", text[i + 1]) && is_hex(text[i + 2]))
            return true;
    }
    return false;
}

ErrorOr<Url> parse_case(std::string const& input, nlohmann::json const& base)
{
    if (base.is_null())
        return Url::parse(input);
    auto base_url = Url::parse(base.get<std::string>());
    if (base_url.is_error())
        return base_url.release_error();
    return Url::parse(input, &base_url.value());
}

std::string describe_mismatches(Url const& url, nlohmann::json const& expected)
{
    std::string mismatches;
    auto check = [&](char const* field, std::string const& actual) {
        if (!expected.contains(field))
            return;
        auto wanted = expected[field].get<std::string>();
        if (actual != wanted)
            mismatches += std::string(" ") + field + ": got \"" + actual + "\", want \"" + wanted + "\";";
    };
    check("href", url.href());
    check("origin", url.origin());
    check("protocol", url.protocol());
    check("username", url.username());
    check("password", url.password());
    check("host", url.host());
    check("hostname", url.hostname());
    check("port", url.port());
    check("pathname", url.pathname());
    check("search", url.search());
    check("hash", url.hash());
    return mismatches;
}

std::string reread_mismatch(Url const& url)
{
    auto again = Url::parse(url.href());
    if (again.is_error())
        return "its href \"" + url.href() + "\" does not parse: " + again.error().message();
    if (again.value().href() != url.href())
        return "its href \"" + url.href() + "\" reads back as \"" + again.value().href() + "\"";
    return {};
}

} // namespace

// Every case of the shared web-platform list runs except those whose host
// needs the IDNA mapping, which the reader refuses with its own error.
TEST(Url, ParsesTheWebPlatformCases)
{
    auto cases = casement::testing::load_test_json("urltestdata.json");
    size_t total = 0;
    size_t passed = 0;
    size_t skipped_idna_expecting_success = 0;
    size_t skipped_idna_expecting_failure = 0;
    size_t passed_with_punycode_host = 0;
    for (auto const& test : cases) {
        if (!test.is_object())
            continue;
        ++total;
        auto input = test["input"].get<std::string>();
        auto const& base = test["base"];
        std::string where = "input \"" + input + "\"" + (base.is_null() ? std::string() : " base \"" + base.get<std::string>() + "\"");
        bool expect_failure = test.value("failure", false);
        auto result = parse_case(input, base);

        if (result.is_error() && result.error().kind() == ErrorKind::Unsupported) {
            EXPECT_TRUE(holds_non_ascii(input) || (!base.is_null() && holds_non_ascii(base.get<std::string>())))
                << where << ": refused as an internationalised name without holding one";
            ++(expect_failure ? skipped_idna_expecting_failure : skipped_idna_expecting_success);
            continue;
        }
        if (expect_failure) {
            if (result.is_error())
                ++passed;
            else
                ADD_FAILURE() << where << ": parsed as \"" << result.value().href() << "\", want failure";
            continue;
        }
        if (result.is_error()) {
            ADD_FAILURE() << where << ": failed with \"" << result.error().message() << "\"";
            continue;
        }
        auto mismatches = describe_mismatches(result.value(), test) + reread_mismatch(result.value());
        if (mismatches.empty()) {
            ++passed;
            if (result.value().hostname().find("xn--") != std::string::npos)
                ++passed_with_punycode_host;
        } else {
            ADD_FAILURE() << where << ":" << mismatches;
        }
    }
    size_t skipped = skipped_idna_expecting_success + skipped_idna_expecting_failure;
    std::printf("url cases: %zu passed, %zu skipped (%zu idna: non-ASCII host expected to parse, "
                "%zu idna: non-ASCII host expected to fail); %zu of the passed have ASCII punycode (xn--) hosts, "
                "read without punycode validation\n",
        passed, skipped, skipped_idna_expecting_success, skipped_idna_expecting_failure, passed_with_punycode_host);
    EXPECT_EQ(passed + skipped, total);
    EXPECT_EQ(total, 891u);
    // Each of these holds non-ASCII host text (checked above); the count
    // pins them so that no further case can slip out of scope unnoticed.
    EXPECT_EQ(skipped_idna_expecting_success, 13u);
    EXPECT_EQ(skipped_idna_expecting_failure, 19u);
}

TEST(Url, ReplacesBytesThatAreNotUtf8)
{
    struct Case {
        char const* input;
        char const* href;
    };
    Case const cases[] = {
        { "http://h/\xFF", "http://h/%EF%BF%BD" },
        { "http://h/?\xC3", "http://h/?%EF%BF%BD" },
        { "http://h/#\xF0\x9F\x98", "http://h/#%EF%BF%BD" }, // truncated four-byte sequence
        { "foo:\xE0\x80x", "foo:%EF%BF%BD%EF%BF%BDx" }, // overlong lead, stray continuation
        { "http://h/\xED\xA0\x80", "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD" }, // encoded surrogate
        { "http://h/\xC3\xA9", "http://h/%C3%A9" },
    };
    for (auto const& c : cases) {
        auto url = Url::parse(c.input);
        ASSERT_FALSE(url.is_error()) << c.input;
        EXPECT_EQ(url.value().href(), c.href);
    }
    auto host = Url::parse("http://a\xFF/");
    ASSERT_TRUE(host.is_error());
    EXPECT_EQ(host.error().message(), idn_error);
}

TEST(Url, RefusesInternationalisedNamesButReadsPunycode)
{
    for (auto const* input : { "http://b\xC3\xBC\x63her.example/", "http://b%C3%BCcher.example/", "https://\xEF\xBD\x87oo/" }) {
        auto url = Url::parse(input);
        ASSERT_TRUE(url.is_error()) << input;
        EXPECT_EQ(url.error().message(), idn_error);
    }
    // Opaque hosts of other schemes are only percent-encoded.
    EXPECT_EQ(Url::parse("foo://b\xC3\xBC\x63her/").value().hostname(), "b%C3%BCcher");
    EXPECT_EQ(Url::parse("https://XN--Bcher-KVA.example/").value().hostname(), "xn--bcher-kva.example");
}

TEST(Url, KeepsTheDifferenceBetweenEmptyAndAbsentParts)
{
    auto empty = Url::parse("http://h/?#").release_value();
    EXPECT_EQ(empty.query(), std::optional<std::string>(""));
    EXPECT_EQ(empty.fragment(), std::optional<std::string>(""));
    EXPECT_EQ(empty.search(), "");
    EXPECT_EQ(empty.href(), "http://h/?#");

    auto absent = Url::parse("http://h/").release_value();
    EXPECT_FALSE(absent.query().has_value());
    EXPECT_FALSE(absent.fragment().has_value());

    auto no_host = Url::parse("foo:/a").release_value();
    EXPECT_FALSE(no_host.has_host());
    auto empty_host = Url::parse("foo:///a").release_value();
    EXPECT_TRUE(empty_host.has_host());
    EXPECT_EQ(empty_host.hostname(), "");
}

TEST(Url, ExposesPortsPathsAndOrigins)
{
    struct Case {
        char const* input;
        std::optional<uint16_t> port;
        std::optional<uint16_t> port_or_default;
        bool opaque_path;
        std::vector<std::string> path;
        char const* origin;
    };
    Case const cases[] = {
        { "https://dev.quillet.norvane-apps.com/?desktop=1", std::nullopt, 443, false, { "" }, "https://dev.quillet.norvane-apps.com" },
        { "HTTPS://H:443/a", std::nullopt, 443, false, { "a" }, "https://h" },
        { "ws://h:0/", 0, 0, false, { "" }, "ws://h:0" },
        { "ftp://h:00021/x/", std::nullopt, 21, false, { "x", "" }, "ftp://h" },
        { "foo://h:80/", 80, 80, false, { "" }, "null" },
        { "foo://h/", std::nullopt, std::nullopt, false, { "" }, "null" },
        { "file:///C|/a/../../b", std::nullopt, std::nullopt, false, { "C:", "b" }, "null" },
        { "mailto:someone@example.com", std::nullopt, std::nullopt, true, { "someone@example.com" }, "null" },
        { "blob:https://h:8443/uuid", std::nullopt, std::nullopt, true, { "https://h:8443/uuid" }, "https://h:8443" },
    };
    for (auto const& c : cases) {
        auto parsed = Url::parse(c.input);
        ASSERT_FALSE(parsed.is_error()) << c.input;
        auto const& url = parsed.value();
        EXPECT_EQ(url.port_number(), c.port) << c.input;
        EXPECT_EQ(url.port_or_default(), c.port_or_default) << c.input;
        EXPECT_EQ(url.has_opaque_path(), c.opaque_path) << c.input;
        EXPECT_EQ(url.path_segments(), c.path) << c.input;
        EXPECT_EQ(url.origin(), c.origin) << c.input;
    }
}

// Long and repetitive inputs must neither overflow a number nor take more
// than linear work.
TEST(Url, HandlesHostileLengths)
{
    std::string zeros(100000, '0');
    EXPECT_EQ(Url::parse("http://h:" + zeros + "1/").value().port(), "1");
    EXPECT_TRUE(Url::parse("http://h:" + zeros + "65536/").is_error());
    EXPECT_TRUE(Url::parse("http://" + std::string(100000, '9') + "/").is_error());
    EXPECT_EQ(Url::parse("http://0x" + zeros + "1/").value().hostname(), "0.0.0.1");
    EXPECT_TRUE(Url::parse("http://" + std::string(100000, '.') + "1/").is_error());

    std::string climbing = "http://h/";
    for (int i = 0; i < 50000; ++i)
        climbing += "../";
    EXPECT_EQ(Url::parse(climbing + "x").value().pathname(), "/x");

    auto many_ats = Url::parse("http://" + std::string(50000, '@') + "h/").release_value();
    EXPECT_EQ(many_ats.hostname(), "h");
    EXPECT_EQ(many_ats.username().size(), 49999u * 3);

    std::string deep = "foo://h";
    for (int i = 0; i < 50000; ++i)
        deep += "/a";
    EXPECT_EQ(Url::parse(deep).value().path_segments().size(), 50000u);
}

// Mutated versions of the shared inputs: no input may crash the reader, and
// whatever it accepts must serialise to text that reads back unchanged.
TEST(Url, SurvivesMutatedInputsAndRereadsWhatItAccepts)
{
    auto cases = casement::testing::load_test_json("urltestdata.json");
    auto base = Url::parse("https://user:pass@example.org:81/dir/file?q#f").release_value();
    auto file_base = Url::parse("file:///C:/dir/file").release_value();
    constexpr std::string_view inserts[]
        = { "/", "\\", ":", "@", "[", "]", "%", "%2e", "..", "?", "#", ".", "0x", "::", "\x80", "\xFF", " ", "\t", "C|" };
    std::mt19937 random(20240611);
    size_t accepted = 0;
    for (auto const& test : cases) {
        if (!test.is_object())
            continue;
        auto original = test["input"].get<std::string>();
        for (int round = 0; round < 12; ++round) {
            std::string input = original;
            int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits; ++e) {
                size_t at = input.empty() ? 0 : random() % (input.size() + 1);
                switch (random() % 3) {
                case 0:
                    input.insert(at, inserts[random() % std::size(inserts)]);
                    break;
                case 1:
                    if (at < input.size())
                        input.erase(at, 1 + random() % 3);
                    break;
                default:
                    if (at < input.size())
                        input[at] = static_cast<char>(random() % 256);
                    break;
                }
            }
            for (Url const* against : std::initializer_list<Url const*> { nullptr, &base, &file_base }) {
                auto url = Url::parse(input, against);
                if (url.is_error())
                    continue;
                ++accepted;
                auto mismatch = reread_mismatch(url.value());
                EXPECT_TRUE(mismatch.empty()) << "input \"" << input << "\": " << mismatch;
            }
        }
    }
    EXPECT_GT(accepted, 10000u);
}

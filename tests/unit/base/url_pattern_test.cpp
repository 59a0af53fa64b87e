#include "base/url_pattern.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

using casement::ErrorKind;
using casement::Url;
using casement::UrlPattern;
using casement::UrlPatternInit;
using casement::UrlPatternOptions;
using Component = UrlPattern::Component;
using Json = nlohmann::json;

namespace {

constexpr std::array<std::pair<Component, char const*>, 8> components { {
    { Component::Protocol, "protocol" },
    { Component::Username, "username" },
    { Component::Password, "password" },
    { Component::Hostname, "hostname" },
    { Component::Port, "port" },
    { Component::Pathname, "pathname" },
    { Component::Search, "search" },
    { Component::Hash, "hash" },
} };

// The shared file holds lone UTF-16 surrogates ("\ud83d " and the like),
// which a JavaScript harness turns into U+FFFD on the way into the pattern
// (the arguments are USVStrings). The JSON reader refuses them, so they are
// rewritten to "\ufffd" first.
std::string with_lone_surrogates_replaced(std::string const& text)
{
    auto code_unit_at = [&](size_t position) -> int {
        if (position + 6 > text.size() || text[position] != '\\' || text[position + 1] != 'u')
            return -1;
        int value = 0;
        for (size_t i = position + 2; i < position + 6; ++i) {
            char c = text[i];
            int digit = (c >= '0' && c <= '9') ? c - '0'
                : (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')       ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            result += text[i];
            continue;
        }
        int unit = code_unit_at(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = code_unit_at(i + 6);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                result.append(text, i, 12);
                i += 11;
            } else {
                result += "\\ufffd";
                i += 5;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            result += "\\ufffd";
            i += 5;
        } else {
            result.append(text, i, 2); // any escape, so "\\u" is not misread
            ++i;
        }
    }
    return result;
}

Json load_url_pattern_cases()
{
    std::ifstream file(std::string(CASEMENT_TEST_DATA_DIR) + "/urlpatterntestdata.json", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(with_lone_surrogates_replaced(text.str()));
}

UrlPatternInit init_from_json(Json const& object)
{
    UrlPatternInit init;
    auto read = [&](char const* key, std::optional<std::string>& field) {
        if (object.contains(key) && object[key].is_string())
            field = object[key].get<std::string>();
    };
    read("protocol", init.protocol);
    read("username", init.username);
    read("password", init.password);
    read("hostname", init.hostname);
    read("port", init.port);
    read("pathname", init.pathname);
    read("search", init.search);
    read("hash", init.hash);
    read("baseURL", init.base_url);
    return init;
}

UrlPatternOptions options_from_json(Json const& object)
{
    return { object.value("ignoreCase", false) };
}

bool has_non_ascii(std::string const& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

bool is_unsupported(casement::Error const& error)
{
    return error.kind() == casement::ErrorKind::Unsupported;
}

std::string skip_reason_for(casement::Error const& error)
{
    auto const& message = error.message();
    if (message.find("regular expression group") != std::string::npos)
        return "regexp group";
    if (message.find("non-ASCII group name") != std::string::npos)
        return "non-ASCII group name";
    if (message.find("internationalised host name") != std::string::npos)
        return "IDNA host name";
    return "other unsupported feature";
}

std::string base_url_component(Url const& url, Component component)
{
    switch (component) {
    case Component::Protocol:
        return url.scheme();
    case Component::Username:
        return url.username();
    case Component::Password:
        return url.password();
    case Component::Hostname:
        return url.hostname();
    case Component::Port:
        return url.port();
    case Component::Pathname:
        return url.pathname();
    case Component::Search:
        return url.query().value_or("");
    case Component::Hash:
        return url.fragment().value_or("");
    }
    return {};
}

// The pattern text a component is expected to show when the case does not
// say: what the pattern gave, "*" after an earlier given component, else the
// base URL's value, else "*".
std::string default_expected_text(Json const& entry, Component component, char const* name)
{
    static std::map<std::string, std::vector<std::string>> const earlier_components {
        { "protocol", {} },
        { "hostname", { "protocol" } },
        { "port", { "protocol", "hostname" } },
        { "username", {} },
        { "password", {} },
        { "pathname", { "protocol", "hostname", "port" } },
        { "search", { "protocol", "hostname", "port", "pathname" } },
        { "hash", { "protocol", "hostname", "port", "pathname", "search" } },
    };
    auto const& pattern = entry["pattern"];
    std::optional<Url> base_url;
    if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains("baseURL") && !pattern[0]["baseURL"].get<std::string>().empty())
        base_url = Url::parse(pattern[0]["baseURL"].get<std::string>()).release_value();
    else if (pattern.size() > 1 && pattern[1].is_string())
        base_url = Url::parse(pattern[1].get<std::string>()).release_value();

    if (entry.contains("exactly_empty_components")) {
        for (auto const& empty : entry["exactly_empty_components"]) {
            if (empty == name)
                return "";
        }
    }
    if (!pattern.empty() && pattern[0].is_object()) {
        if (pattern[0].contains(name) && pattern[0][name].is_string() && !pattern[0][name].get<std::string>().empty())
            return pattern[0][name].get<std::string>();
        for (auto const& earlier : earlier_components.at(name)) {
            if (pattern[0].contains(earlier))
                return "*";
        }
    }
    if (base_url && component != Component::Username && component != Component::Password)
        return base_url_component(*base_url, component);
    return "*";
}

struct CaseOutcome {
    enum class Kind { Passed, Skipped, Failed } kind;
    std::string detail; // skip reason or failure description
};

CaseOutcome skipped(std::string reason)
{
    return { CaseOutcome::Kind::Skipped, std::move(reason) };
}
CaseOutcome failed(std::string what)
{
    return { CaseOutcome::Kind::Failed, std::move(what) };
}

CaseOutcome run_case(Json const& entry)
{
    auto const& arguments = entry["pattern"];
    bool expects_error = entry.contains("expected_obj") && entry["expected_obj"] == "error";

    // The argument lists of the JavaScript constructor that this API spells.
    std::optional<casement::ErrorOr<UrlPattern>> created;
    if (arguments.empty()) {
        created = UrlPattern::create(UrlPatternInit {});
    } else if (arguments[0].is_object() && arguments.size() == 1) {
        created = UrlPattern::create(init_from_json(arguments[0]));
    } else if (arguments[0].is_object() && arguments.size() == 2 && arguments[1].is_object()) {
        created = UrlPattern::create(init_from_json(arguments[0]), options_from_json(arguments[1]));
    } else if (arguments[0].is_string()) {
        auto text = arguments[0].get<std::string>();
        if (arguments.size() == 1)
            created = UrlPattern::create(text);
        else if (arguments.size() == 2 && arguments[1].is_string())
            created = UrlPattern::create(text, arguments[1].get<std::string>());
        else if (arguments.size() == 2 && arguments[1].is_object())
            created = UrlPattern::create(text, {}, options_from_json(arguments[1]));
        else if (arguments.size() == 3 && arguments[1].is_string() && arguments[2].is_object())
            created = UrlPattern::create(text, arguments[1].get<std::string>(), options_from_json(arguments[2]));
    }
    // Remaining forms (an init with a separate base URL, options before the
    // base URL) are type errors of the JavaScript binding, not of the
    // standard's algorithms.
    if (!created)
        return skipped("argument form of the JavaScript binding");

    if (created->is_error()) {
        if (is_unsupported(created->error()))
            return skipped(skip_reason_for(created->error()));
        if (expects_error)
            return { CaseOutcome::Kind::Passed, {} };
        return failed("did not compile: " + created->error().message());
    }
    if (expects_error)
        return failed("compiled, but an error was expected");
    auto const& pattern = created->value();

    for (auto const& [component, name] : components) {
        std::string expected;
        if (entry.contains("expected_obj") && entry["expected_obj"].contains(name))
            expected = entry["expected_obj"][name].get<std::string>();
        else
            expected = default_expected_text(entry, component, name);
        if (pattern.pattern_text(component) != expected)
            return failed(std::string(name) + " is \"" + pattern.pattern_text(component) + "\", expected \"" + expected + "\"");
    }

    if (!entry.contains("inputs"))
        return { CaseOutcome::Kind::Passed, {} };
    if (entry["expected_match"] == "error")
        return skipped("test() throwing on its arguments");
    bool expected_match = !entry["expected_match"].is_null();
    auto const& inputs = entry["inputs"];
    bool matched = false;
    if (inputs.empty()) {
        matched = pattern.test(UrlPatternInit {});
    } else if (inputs[0].is_object() && inputs.size() == 1) {
        auto input = init_from_json(inputs[0]);
        bool idna = input.hostname && has_non_ascii(*input.hostname);
        if (input.base_url) {
            auto base = Url::parse(*input.base_url);
            idna = idna || (base.is_error() && has_non_ascii(*input.base_url));
        }
        if (idna)
            return skipped("IDNA host name");
        matched = pattern.test(input);
    } else if (inputs[0].is_string()) {
        auto text = inputs[0].get<std::string>();
        std::optional<std::string> base;
        if (inputs.size() > 1)
            base = inputs[1].get<std::string>();
        if (has_non_ascii(text) && Url::parse(text).is_error())
            return skipped("IDNA host name");
        matched = base ? pattern.test(text, *base) : pattern.test(text);
        // The reader's URL and the text of it must give the same answer.
        if (!base) {
            auto url = Url::parse(text);
            if (!url.is_error() && pattern.test(url.value()) != matched)
                return failed("test(Url) and test(text) disagree");
        }
    } else {
        return skipped("argument form of the JavaScript binding");
    }
    if (matched != expected_match)
        return failed(expected_match ? "did not match" : "matched");
    return { CaseOutcome::Kind::Passed, {} };
}

} // namespace

TEST(UrlPattern, PassesTheSharedCasesWithinItsSubset)
{
    auto cases = load_url_pattern_cases();
    size_t passed = 0;
    size_t skipped_count = 0;
    std::map<std::string, size_t> skips;
    for (size_t index = 0; index < cases.size(); ++index) {
        auto outcome = run_case(cases[index]);
        switch (outcome.kind) {
        case CaseOutcome::Kind::Passed:
            ++passed;
            break;
        case CaseOutcome::Kind::Skipped:
            ++skipped_count;
            ++skips[outcome.detail];
            break;
        case CaseOutcome::Kind::Failed:
            ADD_FAILURE() << "case " << index << " " << cases[index].dump() << ": " << outcome.detail;
            break;
        }
    }
    std::string reasons;
    for (auto const& [reason, count] : skips)
        reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
    std::printf("url pattern cases: %zu passed, %zu skipped (%s)\n", passed, skipped_count, reasons.c_str());
    // Guards against a fault that turns passing cases into "unsupported" ones.
    EXPECT_GE(passed, 300u);
}

namespace {

// An origin grant's text, compiled the way grants compile it: only the
// default port, and any path, query and fragment unless the text names them.
casement::ErrorOr<UrlPattern> compile_origin_pattern(std::string_view text)
{
    auto init = TRY(UrlPattern::parse_constructor_string(text));
    if (init.hostname && !init.port)
        init.port = "";
    if (!init.search || init.search->empty())
        init.search = "*";
    if (!init.hash || init.hash->empty())
        init.hash = "*";
    if (!init.pathname || init.pathname->empty() || *init.pathname == "/")
        init.pathname = "*";
    return UrlPattern::create(init);
}

} // namespace

TEST(UrlPattern, OriginGrantMatchesOnlyThatHttpsOriginOnItsDefaultPort)
{
    auto pattern = compile_origin_pattern("https://app.example.com").release_value();
    EXPECT_EQ(pattern.pattern_text(Component::Protocol), "https");
    EXPECT_EQ(pattern.pattern_text(Component::Username), "*");
    EXPECT_EQ(pattern.pattern_text(Component::Hostname), "app.example.com");
    EXPECT_EQ(pattern.pattern_text(Component::Port), "");
    EXPECT_EQ(pattern.pattern_text(Component::Pathname), "*");
    EXPECT_EQ(pattern.pattern_text(Component::Search), "*");
    EXPECT_EQ(pattern.pattern_text(Component::Hash), "*");

    struct {
        char const* address;
        bool matches;
    } const cases[] = {
        { "https://app.example.com/x?desktop=1#f", true },
        { "https://app.example.com:443/", true },
        { "https://app.example.com", true },
        { "https://APP.Example.com/", true }, // host names compare in lower case
        { "https://user:secret@app.example.com/", true },
        { "https://app.example.com./", false }, // a different host name
        { "http://app.example.com/", false },
        { "wss://app.example.com/", false },
        { "https://app.example.com:8443/", false },
        { "https://app.example.com:80/", false },
        { "https://sub.app.example.com/", false },
        { "https://evilapp.example.com/", false },
        { "https://app.example.com.evil.test/", false },
        { "https://example.com/", false },
        { "casement://localhost/", false },
        { "not a url", false },
        { "", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(pattern.test(c.address), c.matches) << c.address;
        auto url = Url::parse(c.address);
        if (!url.is_error()) {
            EXPECT_EQ(pattern.test(url.value()), c.matches) << c.address;
        }
    }
}

TEST(UrlPattern, OriginGrantTextIsCanonicalised)
{
    auto pattern = compile_origin_pattern("https://App.Example.COM:443").release_value();
    EXPECT_EQ(pattern.pattern_text(Component::Hostname), "app.example.com");
    EXPECT_EQ(pattern.pattern_text(Component::Port), ""); // the default port is no port
    EXPECT_TRUE(pattern.test("https://app.example.com/"));

    // The protocol is canonicalised when compiled, but the default port is
    // recognised only after a lower-case protocol, as the standard says.
    auto upper = compile_origin_pattern("HTTPS://app.example.com:443").release_value();
    EXPECT_EQ(upper.pattern_text(Component::Protocol), "https");
    EXPECT_EQ(upper.pattern_text(Component::Port), "443");
    EXPECT_FALSE(upper.test("https://app.example.com/"));

    auto with_port = compile_origin_pattern("https://app.example.com:8443").release_value();
    EXPECT_EQ(with_port.pattern_text(Component::Port), "8443");
    EXPECT_TRUE(with_port.test("https://app.example.com:8443/x"));
    EXPECT_FALSE(with_port.test("https://app.example.com/x"));

    auto any_port = compile_origin_pattern("https://app.example.com:*").release_value();
    EXPECT_TRUE(any_port.test("https://app.example.com:8443/"));
    EXPECT_TRUE(any_port.test("https://app.example.com/"));
}

TEST(UrlPattern, RefusesWhatItCannotMatchAndReportsWhy)
{
    // Outside the supported subset: a distinct message, never a silent
    // misreading.
    for (auto const* text : { "https://example.com/:id(\\d+)", "https://example.com/(foo|bar)", "https://:caf\xc3\xa9.example.com",
             "https://caf\xc3\xa9.example/" }) {
        auto pattern = UrlPattern::create(text);
        ASSERT_TRUE(pattern.is_error()) << text;
        EXPECT_EQ(pattern.error().kind(), ErrorKind::Unsupported) << text << ": " << pattern.error().message();
    }
    // Invalid in the standard itself.
    for (auto const* text : { "https://example.com/:id/:id", "https://exa mple.com", "https://example.com:99999", "https://example.com/{",
             "https://example.com/:", "/relative", "https://example.com/\\" }) {
        auto pattern = UrlPattern::create(text);
        ASSERT_TRUE(pattern.is_error()) << text;
        EXPECT_EQ(pattern.error().kind(), ErrorKind::InvalidInput) << text << ": " << pattern.error().message();
    }
    // A regular expression that spells a wildcard is that wildcard.
    auto spelled = UrlPattern::create(UrlPatternInit { .pathname = "/a/([^\\/]+?)/(.*)" }).release_value();
    EXPECT_EQ(spelled.pattern_text(Component::Pathname), "/a/([^\\/]+?)/*");
    EXPECT_TRUE(spelled.test("https://x.test/a/b/c/d"));
    EXPECT_FALSE(spelled.test("https://x.test/a//c"));
}

TEST(UrlPattern, SegmentWildcardsStopAtTheirComponentsSeparator)
{
    struct {
        UrlPatternInit init;
        char const* address;
        bool matches;
    } const cases[] = {
        { { .hostname = ":sub.example.com" }, "https://a.example.com/", true },
        { { .hostname = ":sub.example.com" }, "https://a.b.example.com/", false },
        { { .hostname = "*.example.com" }, "https://a.b.example.com/", true },
        { { .hostname = "*.example.com" }, "https://example.com/", false },
        { { .hostname = "{*.}?example.com" }, "https://example.com/", true },
        { { .pathname = "/:a/:b" }, "https://x.test/1/2", true },
        { { .pathname = "/:a/:b" }, "https://x.test/1/2/3", false },
        { { .pathname = "/:a+" }, "https://x.test/1/2/3", true },
        { { .pathname = "/:a+" }, "https://x.test/", false },
        { { .pathname = "/:a*" }, "https://x.test/a", true },
        // The path "/" has its "/" but no segment: the "/" belongs to the group.
        { { .pathname = "/:a*" }, "https://x.test", false },
        { { .pathname = "{/:a}*/" }, "https://x.test", true },
        { { .pathname = "/files/*.txt" }, "https://x.test/files/a/b.txt", true },
        { { .pathname = "/files/*.txt" }, "https://x.test/files/a/b.txz", false },
        { { .search = "a=:v&b=*" }, "https://x.test/?a=1&b=2", true },
        { { .search = "a=:v&b=*" }, "https://x.test/?b=2", false },
        { { .protocol = "http{s}?" }, "http://x.test/", true },
        { { .protocol = "http{s}?" }, "https://x.test/", true },
        { { .protocol = "http{s}?" }, "ftp://x.test/", false },
    };
    for (auto const& c : cases) {
        auto pattern = UrlPattern::create(c.init);
        ASSERT_FALSE(pattern.is_error()) << c.address << ": " << pattern.error().message();
        EXPECT_EQ(pattern.value().test(c.address), c.matches) << c.address;
    }
}

TEST(UrlPattern, LongHostileInputsFinishWithoutBacktracking)
{
    std::string long_path = "https://x.test/foo";
    for (int i = 0; i < 20000; ++i)
        long_path += "/bar";
    auto repeated = UrlPattern::create(UrlPatternInit { .pathname = "/foo{/bar}*" }).release_value();
    EXPECT_TRUE(repeated.test(long_path));
    EXPECT_FALSE(repeated.test(long_path + "x"));

    auto many_stars = UrlPattern::create(UrlPatternInit { .pathname = "*a*a*a*a*a*a*a*a*b" }).release_value();
    EXPECT_FALSE(many_stars.test("https://x.test/" + std::string(20000, 'a')));
    EXPECT_TRUE(many_stars.test("https://x.test/" + std::string(20000, 'a') + "b"));

    // More than 64 automaton states and a literal longer than the inline
    // state ring take the heap-backed path.
    std::string many_groups;
    std::string matching_path;
    for (int i = 0; i < 40; ++i) {
        // Appended piecewise: GCC 12 at -O3 misreports "/" + to_string() as
        // an overlapping copy.
        many_groups += "/:g";
        many_groups += std::to_string(i);
        matching_path += '/';
        matching_path += std::to_string(i);
    }
    auto grouped = UrlPattern::create(UrlPatternInit { .pathname = many_groups }).release_value();
    EXPECT_TRUE(grouped.test("https://x.test" + matching_path));
    EXPECT_FALSE(grouped.test("https://x.test" + matching_path + "/41"));

    std::string long_literal(3000, 'q');
    auto literal = UrlPattern::create(UrlPatternInit { .pathname = "/*/" + long_literal + "/:end" }).release_value();
    EXPECT_TRUE(literal.test("https://x.test/a/b/" + long_literal + "/z"));
    EXPECT_FALSE(literal.test("https://x.test/a/b/" + long_literal + "q/z"));
}

TEST(UrlPattern, CopiesShareOneCompiledForm)
{
    auto pattern = UrlPattern::create("https://app.example.com/*").release_value();
    auto copy = pattern;
    EXPECT_EQ(&copy.pattern_text(Component::Hostname), &pattern.pattern_text(Component::Hostname));
    EXPECT_TRUE(copy.test("https://app.example.com/x"));
}

TEST(UrlPattern, OddTextNeverThrowsOrCrashes)
{
    // Deterministic pseudo-random texts over the characters that mean
    // something to the pattern, constructor-string and URL readers.
    std::string_view const alphabet = ":/?#@[]{}()*+\\.%-_ aZ09\t\xc3\xa9\xff";
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 600; ++round) {
        std::string text;
        size_t length = next() % 12;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[next() % alphabet.size()];
        auto from_string = UrlPattern::create(text, "https://base.test/a/b");
        if (!from_string.is_error()) {
            (void)from_string.value().test("https://base.test/a/b?c#d");
            (void)from_string.value().test(text, "https://base.test/");
        }
        UrlPatternInit init;
        init.hostname = text;
        init.pathname = text;
        init.search = text;
        (void)UrlPattern::create(init);
        init.hostname.reset();
        init.protocol = "data";
        (void)UrlPattern::create(init);
        auto wildcard = UrlPattern::create(UrlPatternInit {}).release_value();
        UrlPatternInit input { .protocol = text, .hostname = text, .port = text, .pathname = text };
        (void)wildcard.test(input);
        input.base_url = text;
        (void)wildcard.test(input);
    }
    auto dots = UrlPattern::create(UrlPatternInit { .pathname = "../.." });
    ASSERT_FALSE(dots.is_error());
    EXPECT_EQ(dots.value().pattern_text(Component::Pathname), "");
}

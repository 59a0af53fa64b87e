#include "context/assets/asset_key.h"
#include "context/assets/asset_store.h"
#include "context/assets/content_type.h"
#include "context/assets/local_asset_handler.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace casement;
using namespace std::string_view_literals;

namespace {

constexpr std::string_view web_view_origin = "https://dev.quillet.norvane-apps.com";

std::vector<uint8_t> bytes_of(std::string_view text)
{
    return { text.begin(), text.end() };
}

std::string text_of(std::vector<uint8_t> const& bytes)
{
    return { bytes.begin(), bytes.end() };
}

std::vector<uint8_t> placeholder_page_source()
{
    std::ifstream file(std::string(CASEMENT_TEST_DATA_DIR) + "/../../dist/index.html", std::ios::binary);
    return { std::istreambuf_iterator<char>(file), {} };
}

EmbeddedAssetStore bundled_store()
{
    auto store = EmbeddedAssetStore::create(bundled_assets());
    EXPECT_FALSE(store.is_error());
    return store.release_value();
}

std::span<uint8_t const> compressed_placeholder_page()
{
    return bundled_assets().front().compressed;
}

// "<p>\xFF</p>" and "\0\xFF" "bin", Brotli-compressed.
constexpr uint8_t invalid_utf8_page[] = { 0x21, 0x1c, 0x00, 0x04, 0x3c, 0x70, 0x3e, 0xff, 0x3c, 0x2f, 0x70, 0x3e, 0x03 };
constexpr uint8_t binary_file[] = { 0x21, 0x10, 0x00, 0x04, 0x00, 0xff, 0x62, 0x69, 0x6e, 0x03 };

// Remembers every key it is asked for and finds none.
class RecordingStore final : public AssetStore {
public:
    void prepare() override { }
    std::optional<std::vector<uint8_t>> get(std::string_view key) const override
    {
        requested.emplace_back(key);
        return std::nullopt;
    }
    std::span<EmbeddedAsset const> assets() const override { return {}; }
    std::span<ContentPolicyHash const> content_policy_hashes(std::string_view) const override { return {}; }

    mutable std::vector<std::string> requested;
};

} // namespace

TEST(AssetKey, NormalisesSeparatorsAndRoot)
{
    struct Case {
        std::string_view path;
        std::string_view key;
    };
    Case const cases[] = {
        { "index.html", "/index.html" },
        { "/index.html", "/index.html" },
        { "\\index.html", "/index.html" },
        { "", "/" },
        { "/", "/" },
        { "settings/", "/settings" },
        { "a//b\\\\c", "/a/b/c" },
        { "./a/../b", "/./a/../b" },
        { "../../secret", "/../../secret" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(asset_key_from_path(c.path), c.key) << c.path;
}

TEST(LocalAssetPath, ReducesAnAddressToTheAssetPath)
{
    struct Case {
        std::string_view address;
        std::string_view path;
    };
    Case const cases[] = {
        { "casement://localhost", "index.html" },
        { "casement://localhost/", "index.html" },
        { "casement://localhost/index.html?lang=ko#top", "index.html" },
        { "casement://localhost?x=/y", "index.html" },
        { "casement://localhost#a/b", "index.html" },
        { "casement://localhost/settings/", "settings" },
        { "casement://localhost/index%2Ehtml", "index.html" },
        { "casement://localhost/index%2ehtml", "index.html" },
        { "casement://localhost/caf%C3%A9", "caf\xC3\xA9" },
        { "casement://localhost/%FF%2", "\xEF\xBF\xBD%2" },
        { "casement://localhost/a%zz%", "a%zz%" },
        { "casement://localhost/%", "%" },
        { "https://elsewhere.example/page.html", "index.html" },
        { "", "index.html" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(local_asset_path(c.address), c.path) << c.address;
}

TEST(EmbeddedAssetStore, HoldsOnlyThePlaceholderPage)
{
    auto store = bundled_store();
    ASSERT_EQ(store.assets().size(), 1u);
    EXPECT_EQ(store.assets()[0].key, "/index.html");
    EXPECT_TRUE(store.content_policy_hashes("/index.html").empty());
}

TEST(EmbeddedAssetStore, PlaceholderPageDecompressesToTheFrontEndFile)
{
    auto page = bundled_store().get("index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, placeholder_page_source());
    EXPECT_LT(compressed_placeholder_page().size(), page->size());

    auto text = text_of(*page);
    EXPECT_EQ(text.size(), 165u);
    EXPECT_TRUE(text.starts_with("<!DOCTYPE html>")) << text;
    EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(text.find("<title>Quillet</title>"), std::string::npos);
    EXPECT_NE(text.find("font-family: sans-serif"), std::string::npos);
    EXPECT_NE(text.find("color: #666"), std::string::npos);
    EXPECT_NE(text.find("padding: 40px"), std::string::npos);
    EXPECT_NE(text.find("Quillet \xEB\xB6\x88\xEB\x9F\xAC\xEC\x98\xA4\xEB\x8A\x94 \xEC\xA4\x91"), std::string::npos); // "불러오는 중"
    EXPECT_TRUE(text.ends_with("\xE2\x80\xA6</p>")) << text; // U+2026
    EXPECT_EQ(text.find(" Dev"), std::string::npos);
    for (auto forbidden : { "<script", "<link", "<style" })
        EXPECT_EQ(text.find(forbidden), std::string::npos) << forbidden;
}

TEST(EmbeddedAssetStore, DamagedStreamsAreMisses)
{
    auto page = compressed_placeholder_page();
    std::vector<uint8_t> truncated(page.begin(), page.end() - 1);
    std::vector<uint8_t> trailing(page.begin(), page.end());
    trailing.push_back(0);
    std::vector<uint8_t> flipped(page.begin(), page.end());
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<uint8_t> garbage = bytes_of("this is not brotli at all");
    std::vector<uint8_t> empty;

    for (auto const* damaged : { &truncated, &trailing, &garbage, &empty }) {
        EmbeddedAsset const table[] = { { "/index.html", *damaged } };
        auto store = EmbeddedAssetStore::create(table);
        ASSERT_FALSE(store.is_error());
        EXPECT_FALSE(store.value().get("/index.html").has_value()) << damaged->size();
    }

    // A flipped byte must never crash; if the stream still decodes, the
    // result differs from the page.
    EmbeddedAsset const table[] = { { "/index.html", flipped } };
    auto decoded = EmbeddedAssetStore::create(table).value().get("/index.html");
    if (decoded) {
        EXPECT_NE(*decoded, placeholder_page_source());
    }
}

TEST(EmbeddedAssetStore, RefusesTablesItCannotSearch)
{
    std::span<uint8_t const> none;
    EmbeddedAsset const unsorted[] = { { "/b", none }, { "/a", none } };
    EmbeddedAsset const duplicate[] = { { "/a", none }, { "/a", none } };
    EmbeddedAsset const unrooted[] = { { "a", none } };
    EXPECT_TRUE(EmbeddedAssetStore::create(unsorted).is_error());
    EXPECT_TRUE(EmbeddedAssetStore::create(duplicate).is_error());
    EXPECT_TRUE(EmbeddedAssetStore::create(unrooted).is_error());
}

TEST(LocalAssetHandler, ServesThePlaceholderPageForEveryLocalPath)
{
    auto store = bundled_store();
    LocalAssetHandler handler(store, std::string(web_view_origin));
    auto page = placeholder_page_source();
    for (auto address : {
             "casement://localhost/"sv,
             "casement://localhost"sv,
             "casement://localhost/index.html?query=1#fragment"sv,
             "casement://localhost/settings/"sv,
             "casement://localhost/logo.png"sv,
             "casement://localhost/index%2Ehtml"sv,
             "casement://localhost/deep/missing/file.js"sv,
         }) {
        auto response = handler.handle(address);
        EXPECT_EQ(response.status, 200) << address;
        EXPECT_EQ(response.header("content-type"), "text/html") << address;
        EXPECT_EQ(response.header("Access-Control-Allow-Origin"), web_view_origin) << address;
        EXPECT_EQ(response.body, page) << address;
    }
}

TEST(LocalAssetHandler, TriesTheFourCandidatesInOrder)
{
    RecordingStore store;
    LocalAssetHandler handler(store, std::string(web_view_origin));
    auto response = handler.handle("casement://localhost/settings/");
    std::vector<std::string> expected { "settings", "settings.html", "settings/index.html", "index.html" };
    EXPECT_EQ(store.requested, expected);

    EXPECT_EQ(response.status, 500);
    std::vector<std::pair<std::string, std::string>> headers { { "Content-Type", "text/plain" },
        { "Access-Control-Allow-Origin", std::string(web_view_origin) } };
    EXPECT_EQ(response.headers, headers);
    EXPECT_EQ(text_of(response.body), "asset not found: settings");
}

TEST(LocalAssetHandler, AnswersWithTheStoredFileAndConfiguredHeaders)
{
    EmbeddedAsset const table[] = {
        { "/bad.html", invalid_utf8_page },
        { "/data/raw.bin", binary_file },
        { "/index.html", compressed_placeholder_page() },
    };
    auto store = EmbeddedAssetStore::create(table).release_value();
    LocalAssetHandler handler(store, "http://localhost:1430", { { "X-Extra", "1" } });

    // Pages are sent as valid UTF-8.
    auto bad = handler.handle("casement://localhost/bad");
    EXPECT_EQ(text_of(bad.body), "<p>\xEF\xBF\xBD</p>");
    EXPECT_EQ(bad.header("Content-Type"), "text/html");

    // Other files keep their bytes; the extension picks the type.
    auto raw = handler.handle("casement://localhost/data/raw.bin");
    EXPECT_EQ(text_of(raw.body),
        std::string("\0\xFF"
                    "bin",
            5));
    std::vector<std::pair<std::string, std::string>> headers { { "X-Extra", "1" },
        { "Access-Control-Allow-Origin", "http://localhost:1430" }, { "Content-Type", "application/octet-stream" } };
    EXPECT_EQ(raw.headers, headers);

    // "/data" misses, "/data.html" misses, "/data/index.html" misses: the page.
    EXPECT_EQ(handler.handle("casement://localhost/data").body, placeholder_page_source());
}

TEST(LocalAssetHandler, SkipsADamagedAssetForTheNextCandidate)
{
    uint8_t const damaged[] = { 0xDE, 0xAD, 0xBE, 0xEF };
    EmbeddedAsset const table[] = {
        { "/index.html", compressed_placeholder_page() },
        { "/notes", damaged },
    };
    auto store = EmbeddedAssetStore::create(table).release_value();
    auto response = LocalAssetHandler(store, std::string(web_view_origin)).handle("casement://localhost/notes");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, placeholder_page_source());
}

TEST(ContentType, SignaturesComeBeforeExtensions)
{
    std::string tar(300, '\0');
    tar.replace(257, 5, "ustar");
    struct Case {
        std::string_view bytes;
        std::string_view path;
        std::string_view type;
    };
    Case const cases[] = {
        { "<!DOCTYPE html><p>", "logo.png", "text/html" },
        { " \t\r\n\f<HtMl lang=ko>", "data.json", "text/html" },
        { "<p>hello", "style.css", "text/html" },
        { "<!-- note -->", "a.js", "text/html" },
        { "<b>", "a.txt", "text/html" },
        { "<pre>", "style.css", "text/css" }, // "<P" must be followed by ">" or a space
        { "<br", "notes.txt", "text/plain" }, // nothing follows the opening
        { "<svg xmlns='http://www.w3.org/2000/svg'/>", "icon.svg", "image/svg+xml" },
        { "<html>", "icon.svg", "image/svg+xml" }, // ".svg" skips the signatures
        { "<?xml version='1.0'?>", "feed", "text/xml" },
        { "#!/bin/sh\necho", "run.txt", "text/x-shellscript" },
        { "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, "a.txt", "image/png" },
        { "\xFF\xD8\xFF\xE0", "photo", "image/jpeg" },
        { "GIF89a", "a.csv", "image/gif" },
        { "\0\0\1\0\1\0"sv, "favicon", "image/vnd.microsoft.icon" },
        { "RIFF\0\0\0\0WEBPVP8 "sv, "a.bin", "image/webp" },
        { "RIFF\0\0\0\0WAVEfmt "sv, "a.bin", "audio/wav" },
        { "RIFF\0\0\0\0ABCD"sv, "a.bin", "application/octet-stream" },
        { "\0\0\0\x18"
          "ftypisom"sv,
            "clip", "video/mp4" },
        { "\0\0\0\x1c"
          "ftypavif"sv,
            "clip", "image/avif" },
        { "\0\0\0\x1c"
          "ftyp"sv,
            "clip.mp4", "video/mp4" }, // brand cut off
        { "\x1A\x45\xDF\xA3\x9F\x42\x82\x84webm", "v", "video/webm" },
        { "ID3\x04", "song", "audio/mpeg" },
        { "OggS\0"sv, "a", "audio/ogg" },
        { "PK\x03\x04", "a.json", "application/zip" },
        { "\x1F\x8B\x08", "a", "application/gzip" },
        { tar, "a", "application/x-tar" },
        { "wOF2", "font", "font/woff2" },
        { "%PDF-1.7", "doc", "application/pdf" },
        { "{\\rtf1", "doc.txt", "application/rtf" },
        { "\x7F"
          "ELF\x02",
            "prog", "application/x-executable" },
        { "\0asm\1\0\0\0"sv, "mod.js", "application/wasm" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(content_type_for(bytes_of(c.bytes), c.path), c.type) << c.path << " / " << c.bytes;
}

TEST(ContentType, ExtensionsDecideForUnrecognisedBytes)
{
    struct Case {
        std::string_view path;
        std::string_view type;
    };
    Case const cases[] = {
        { "a.bin", "application/octet-stream" },
        { "a.css", "text/css" },
        { "a.less", "text/css" },
        { "a.sass", "text/css" },
        { "a.styl", "text/css" },
        { "a.csv", "text/csv" },
        { "a.html", "text/html" },
        { "a.ico", "image/vnd.microsoft.icon" },
        { "a.js", "text/javascript" },
        { "a.mjs", "text/javascript" },
        { "a.json", "application/json" },
        { "a.jsonld", "application/ld+json" },
        { "a.mp4", "video/mp4" },
        { "a.rtf", "application/rtf" },
        { "a.svg", "image/svg+xml" },
        { "a.txt", "text/plain" },
        { "archive.tar.json", "application/json" },
        { "a.wasm", "text/html" },
        { "README", "text/html" },
        { "txt", "text/plain" }, // no "." at all: the whole path is the extension
        { "v1.txt/notes", "text/html" },
        { "a.", "text/html" },
        { "", "text/html" },
    };
    auto plain = bytes_of("plain words");
    for (auto const& c : cases) {
        EXPECT_EQ(content_type_from_extension(c.path), c.type) << c.path;
        EXPECT_EQ(content_type_for(plain, c.path), c.type) << c.path;
    }
}

TEST(ContentType, ShortOrEmptyInputIsNotRecognised)
{
    for (auto bytes : { ""sv, "\xFF"sv, "<"sv, "RIFF"sv, "\x1A\x45\xDF"sv, " \t\n"sv })
        EXPECT_FALSE(content_type_from_signature(bytes_of(bytes)).has_value()) << bytes;
}

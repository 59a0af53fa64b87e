#include "context/assets/default_icon.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_icon_file(std::string const& name)
{
    std::ifstream file(std::string(CASEMENT_TEST_DATA_DIR) + "/../../icons/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), {} };
}

uint32_t le(Bytes const& bytes, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return value;
}

uint32_t be32(Bytes const& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | bytes.at(offset + i);
    return value;
}

bool is_png(Bytes const& bytes)
{
    static constexpr uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    return bytes.size() > sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

struct IcoEntry {
    uint32_t width;
    uint32_t height;
    uint32_t planes;
    uint32_t bits_per_pixel;
    Bytes data;
};

std::vector<IcoEntry> read_ico(Bytes const& ico)
{
    std::vector<IcoEntry> entries;
    EXPECT_EQ(le(ico, 0, 2), 0u);
    EXPECT_EQ(le(ico, 2, 2), 1u); // icon, not cursor
    uint32_t count = le(ico, 4, 2);
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = 6 + 16 * i;
        uint32_t size = le(ico, entry + 8, 4);
        uint32_t offset = le(ico, entry + 12, 4);
        EXPECT_LE(uint64_t(offset) + size, ico.size());
        if (uint64_t(offset) + size > ico.size())
            break;
        entries.push_back({ ico.at(entry), ico.at(entry + 1), le(ico, entry + 4, 2), le(ico, entry + 6, 2),
            Bytes(ico.begin() + offset, ico.begin() + offset + size) });
    }
    return entries;
}

struct Png {
    uint32_t width;
    uint32_t height;
    uint8_t bit_depth;
    uint8_t colour_type;
    uint8_t interlace;
    Bytes zlib_data; // all IDAT chunks joined
};

Png read_png_chunks(Bytes const& png)
{
    Png result {};
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = be32(png, at);
        std::string kind(png.begin() + at + 4, png.begin() + at + 8);
        size_t data = at + 8;
        if (length > png.size() - data - 4)
            break;
        if (kind == "IHDR") {
            result.width = be32(png, data);
            result.height = be32(png, data + 4);
            result.bit_depth = png.at(data + 8);
            result.colour_type = png.at(data + 9);
            result.interlace = png.at(data + 12);
        } else if (kind == "IDAT") {
            result.zlib_data.insert(result.zlib_data.end(), png.begin() + data, png.begin() + data + length);
        }
        at = data + length + 4;
    }
    return result;
}

// Decodes an 8-bit, non-interlaced RGBA PNG: inflate, then undo the
// per-row filters.
std::optional<Bytes> decode_rgba_png(Bytes const& png)
{
    auto chunks = read_png_chunks(png);
    if (chunks.bit_depth != 8 || chunks.colour_type != 6 || chunks.interlace != 0)
        return std::nullopt;
    size_t stride = size_t(chunks.width) * 4;
    Bytes filtered((stride + 1) * chunks.height);
    uLongf filtered_size = filtered.size();
    if (uncompress(filtered.data(), &filtered_size, chunks.zlib_data.data(), chunks.zlib_data.size()) != Z_OK
        || filtered_size != filtered.size())
        return std::nullopt;

    Bytes rgba(stride * chunks.height);
    for (size_t y = 0; y < chunks.height; ++y) {
        uint8_t filter = filtered[y * (stride + 1)];
        uint8_t const* in = &filtered[y * (stride + 1) + 1];
        uint8_t* out = &rgba[y * stride];
        uint8_t const* above = y > 0 ? &rgba[(y - 1) * stride] : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            int a = x >= 4 ? out[x - 4] : 0;
            int b = above ? above[x] : 0;
            int c = above && x >= 4 ? above[x - 4] : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4: {
                int p = a + b - c;
                int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                return std::nullopt;
            }
            out[x] = static_cast<uint8_t>(in[x] + predicted);
        }
    }
    return rgba;
}

} // namespace

TEST(IconGroup, HoldsSixRgbaPngsInTheWindowsOrder)
{
    auto entries = read_ico(read_icon_file("icon.ico"));
    std::vector<uint32_t> const sizes { 32, 16, 24, 48, 64, 256 };
    ASSERT_EQ(entries.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        uint32_t stored = sizes[i] == 256 ? 0 : sizes[i];
        EXPECT_EQ(entries[i].width, stored);
        EXPECT_EQ(entries[i].height, stored);
        EXPECT_EQ(entries[i].planes, 1u);
        EXPECT_EQ(entries[i].bits_per_pixel, 32u);
        ASSERT_TRUE(is_png(entries[i].data));
        auto png = read_png_chunks(entries[i].data);
        EXPECT_EQ(png.width, sizes[i]);
        EXPECT_EQ(png.height, sizes[i]);
        EXPECT_EQ(png.bit_depth, 8);
        EXPECT_EQ(png.colour_type, 6); // RGBA
        EXPECT_TRUE(decode_rgba_png(entries[i].data).has_value());
    }
}

TEST(DefaultWindowIcon, EqualsTheFirstImageOfTheIconGroup)
{
    auto entries = read_ico(read_icon_file("icon.ico"));
    ASSERT_FALSE(entries.empty());
    auto expected = decode_rgba_png(entries.front().data);
    ASSERT_TRUE(expected.has_value());

    auto icon = casement::default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(Bytes(icon.rgba.begin(), icon.rgba.end()), *expected);
    // The artwork is not blank: some pixels are transparent, some opaque.
    EXPECT_EQ(icon.rgba[3], 0);
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(BundleIcons, ShowTheSameArtworkAsTheIconGroup)
{
    auto first = decode_rgba_png(read_ico(read_icon_file("icon.ico")).front().data);
    auto bundle_32 = decode_rgba_png(read_icon_file("32x32.png"));
    ASSERT_TRUE(first && bundle_32);
    EXPECT_EQ(*bundle_32, *first);
    for (auto [name, edge] : { std::pair { "128x128.png", 128u }, std::pair { "128x128@2x.png", 256u } }) {
        auto png = read_png_chunks(read_icon_file(name));
        EXPECT_EQ(png.width, edge) << name;
        EXPECT_EQ(png.height, edge) << name;
        EXPECT_TRUE(decode_rgba_png(read_icon_file(name)).has_value()) << name;
    }
}

TEST(BundleIcons, IcnsIsAContainerOfPngEntries)
{
    auto icns = read_icon_file("icon.icns");
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    EXPECT_EQ(be32(icns, 4), icns.size());
    size_t entries = 0;
    size_t at = 8;
    while (at + 8 <= icns.size()) {
        uint32_t length = be32(icns, at + 4); // after the four-character type
        ASSERT_GE(length, 8u);
        ASSERT_LE(at + length, icns.size());
        EXPECT_TRUE(is_png(Bytes(icns.begin() + at + 8, icns.begin() + at + length)));
        at += length;
        ++entries;
    }
    EXPECT_EQ(at, icns.size());
    EXPECT_GE(entries, 1u);
}

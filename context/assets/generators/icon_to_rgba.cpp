// Build-time tool: decodes the first image of an ICO file, which must be a
// 32 x 32 PNG, and writes a C++ source that defines
// casement::default_window_icon() with its pixels as RGBA rows, top to
// bottom.
//
// Usage: icon_to_rgba <output.cpp> <icon.ico>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kIconEdge = 32;

uint32_t read_le(std::vector<uint8_t> const& bytes, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

// The bytes of the first image named by the ICO directory.
std::optional<std::vector<uint8_t>> first_ico_image(std::vector<uint8_t> const& ico, std::string& error)
{
    if (ico.size() < 6 + 16 || read_le(ico, 0, 2) != 0 || read_le(ico, 2, 2) != 1 || read_le(ico, 4, 2) == 0) {
        error = "not an ICO file with at least one image";
        return std::nullopt;
    }
    uint32_t size = read_le(ico, 6 + 8, 4);
    uint32_t offset = read_le(ico, 6 + 12, 4);
    if (offset > ico.size() || size > ico.size() - offset) {
        error = "first image lies outside the file";
        return std::nullopt;
    }
    return std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size);
}

std::optional<std::vector<uint8_t>> decode_png_rgba(std::vector<uint8_t> const& png, std::string& error)
{
    static constexpr uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (png.size() < sizeof signature || std::memcmp(png.data(), signature, sizeof signature) != 0) {
        error = "first image is not a PNG";
        return std::nullopt;
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = image.message;
        return std::nullopt;
    }
    if (image.width != kIconEdge || image.height != kIconEdge) {
        png_image_free(&image);
        error = "first image is not 32 x 32";
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        return std::nullopt;
    }
    return rgba;
}

std::string render(std::vector<uint8_t> const& rgba)
{
    std::ostringstream out;
    out << "// Generated at build time from the first image of icons/icon.ico. Do not edit.\n\n"
           "#include \"context/assets/default_icon.h\"\n\n"
           "namespace casement {\n\n"
           "namespace {\n\n"
           "constexpr uint8_t pixels["
        << rgba.size() << "] = {";
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (i % 16 == 0)
            out << "\n   ";
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02x,", rgba[i]);
        out << hex;
    }
    out << "\n};\n\n} // namespace\n\n"
           "Icon default_window_icon()\n{\n"
           "    return Icon { "
        << kIconEdge << ", " << kIconEdge << ", pixels };\n}\n\n} // namespace casement\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.cpp> <icon.ico>\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> ico(std::istreambuf_iterator<char>(file), {});

    std::string error;
    auto png = first_ico_image(ico, error);
    auto rgba = png ? decode_png_rgba(*png, error) : std::nullopt;
    if (!rgba) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }

    fs::path output = argv[1];
    fs::create_directories(output.parent_path());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << render(*rgba);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

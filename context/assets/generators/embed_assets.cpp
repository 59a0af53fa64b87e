// Build-time tool: compresses every file of the front-end folder with Brotli
// and writes a C++ source that defines the table returned by
// casement::bundled_assets().
//
// Usage: embed_assets [--function NAME] <output.cpp> <front-end folder> [file...]
// NAME (default bundled_assets) names the function that returns the table,
// for a program built with another front end than dist/.
// Each file must lie inside the folder; its key is "/" followed by its path
// relative to the folder, with "/" between parts.

#include <algorithm>
#include <brotli/encode.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
    std::string key;
    std::vector<uint8_t> compressed;
};

std::optional<std::vector<uint8_t>> read_file(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::optional<std::vector<uint8_t>> compress(std::vector<uint8_t> const& input)
{
    std::vector<uint8_t> output(BrotliEncoderMaxCompressedSize(input.size()) + 16);
    size_t size = output.size();
    if (!BrotliEncoderCompress(
            BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(), input.data(), &size, output.data()))
        return std::nullopt;
    output.resize(size);
    return output;
}

std::string cpp_string_literal(std::string const& text)
{
    std::string literal = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Octal escapes stop after three digits, so they cannot swallow
            // a following character the way hex escapes can.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            literal += escape;
        } else {
            literal += static_cast<char>(c);
        }
    }
    return literal + "\"";
}

std::string render(std::vector<Asset> const& assets, std::string const& function)
{
    std::ostringstream out;
    out << "// Generated at build time from the front-end folder. Do not edit.\n\n"
           "#include \"context/assets/asset_store.h\"\n\n"
           "namespace casement {\n\n"
           "namespace {\n\n";
    for (size_t i = 0; i < assets.size(); ++i) {
        out << "// " << assets[i].key << "\n";
        out << "constexpr uint8_t asset_" << i << "[] = {";
        auto const& bytes = assets[i].compressed;
        for (size_t j = 0; j < bytes.size(); ++j) {
            if (j % 16 == 0)
                out << "\n   ";
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[j]);
            out << hex;
        }
        out << "\n};\n\n";
    }
    if (!assets.empty()) {
        out << "constexpr EmbeddedAsset table[] = {\n";
        for (size_t i = 0; i < assets.size(); ++i)
            out << "    { " << cpp_string_literal(assets[i].key) << ", asset_" << i << " },\n";
        out << "};\n\n";
    }
    out << "} // namespace\n\n"
           "std::span<EmbeddedAsset const> "
        << function << "()\n{\n";
    out << (assets.empty() ? "    return {};\n" : "    return table;\n");
    out << "}\n\n} // namespace casement\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    std::string function = "bundled_assets";
    if (argc >= 3 && std::string(argv[1]) == "--function") {
        function = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [--function NAME] <output.cpp> <front-end folder> [file...]\n", argv[0]);
        return 2;
    }
    fs::path output = argv[1];
    fs::path folder = fs::weakly_canonical(argv[2]);

    std::vector<Asset> assets;
    for (int i = 3; i < argc; ++i) {
        fs::path file = fs::weakly_canonical(argv[i]);
        auto relative = file.lexically_relative(folder);
        if (relative.empty() || *relative.begin() == "..") {
            std::fprintf(stderr, "%s is not inside %s\n", file.c_str(), folder.c_str());
            return 1;
        }
        auto bytes = read_file(file);
        if (!bytes) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        auto compressed = compress(*bytes);
        if (!compressed) {
            std::fprintf(stderr, "cannot compress %s\n", file.c_str());
            return 1;
        }
        std::string key = "/";
        key += relative.generic_string();
        assets.push_back({ std::move(key), std::move(*compressed) });
    }
    std::sort(assets.begin(), assets.end(), [](Asset const& a, Asset const& b) { return a.key < b.key; });
    auto duplicate = std::adjacent_find(assets.begin(), assets.end(), [](Asset const& a, Asset const& b) { return a.key == b.key; });
    if (duplicate != assets.end()) {
        std::fprintf(stderr, "asset %s given twice\n", duplicate->key.c_str());
        return 1;
    }

    fs::create_directories(output.parent_path());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << render(assets, function);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

#include "context/assets/content_type.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace casement {

using namespace std::string_view_literals;

namespace {

struct Signature {
    size_t offset;
    std::string_view magic;
    std::string_view type;
};

// Fixed byte patterns at fixed offsets. Containers whose kind is told by a
// second field (RIFF, ISO media, EBML) are handled separately below.
constexpr std::array signatures {
    // Images
    Signature { 0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv },
    Signature { 0, "\xFF\xD8\xFF"sv, "image/jpeg"sv },
    Signature { 0, "GIF87a"sv, "image/gif"sv },
    Signature { 0, "GIF89a"sv, "image/gif"sv },
    Signature { 0, "BM"sv, "image/bmp"sv },
    Signature { 0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"sv },
    Signature { 0, "II*\0"sv, "image/tiff"sv },
    Signature { 0, "MM\0*"sv, "image/tiff"sv },
    Signature { 0, "\0\0\0\x0CjXL \r\n\x87\n"sv, "image/jxl"sv },
    Signature { 0, "\xFF\x0A"sv, "image/jxl"sv },
    Signature { 0, "8BPS"sv, "image/vnd.adobe.photoshop"sv },
    // Audio
    Signature { 0, "ID3"sv, "audio/mpeg"sv },
    Signature { 0, "\xFF\xFB"sv, "audio/mpeg"sv },
    Signature { 0, "\xFF\xF3"sv, "audio/mpeg"sv },
    Signature { 0, "\xFF\xF2"sv, "audio/mpeg"sv },
    Signature { 0, "fLaC"sv, "audio/flac"sv },
    Signature { 0, "OggS"sv, "audio/ogg"sv },
    Signature { 0, "MThd"sv, "audio/midi"sv },
    Signature { 0, "#!AMR"sv, "audio/amr"sv },
    // Video
    Signature { 0, "FLV\x01"sv, "video/x-flv"sv },
    // Archives
    Signature { 0, "PK\x03\x04"sv, "application/zip"sv },
    Signature { 0, "PK\x05\x06"sv, "application/zip"sv },
    Signature { 0, "\x1F\x8B"sv, "application/gzip"sv },
    Signature { 0, "BZh"sv, "application/x-bzip2"sv },
    Signature { 0,
        "\xFD"
        "7zXZ\0"sv,
        "application/x-xz"sv },
    Signature { 0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv },
    Signature { 0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv },
    Signature { 0, "\x28\xB5\x2F\xFD"sv, "application/zstd"sv },
    Signature { 257, "ustar"sv, "application/x-tar"sv },
    // Fonts
    Signature { 0, "wOFF"sv, "font/woff"sv },
    Signature { 0, "wOF2"sv, "font/woff2"sv },
    Signature { 0, "\0\1\0\0\0"sv, "font/ttf"sv },
    Signature { 0, "OTTO"sv, "font/otf"sv },
    // Documents
    Signature { 0, "%PDF-"sv, "application/pdf"sv },
    Signature { 0, "{\\rtf"sv, "application/rtf"sv },
    Signature { 0, "%!PS"sv, "application/postscript"sv },
    Signature { 0, "SQLite format 3\0"sv, "application/vnd.sqlite3"sv },
    // Executables
    Signature { 0, "MZ"sv, "application/vnd.microsoft.portable-executable"sv },
    Signature { 0,
        "\x7F"
        "ELF"sv,
        "application/x-executable"sv },
    Signature { 0, "\0asm"sv, "application/wasm"sv },
    Signature { 0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"sv },
    Signature { 0, "\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"sv },
    // Text kinds other than HTML
    Signature { 0, "<?xml"sv, "text/xml"sv },
    Signature { 0, "#!"sv, "text/x-shellscript"sv },
};

bool has_at(std::span<uint8_t const> bytes, size_t offset, std::string_view magic)
{
    return offset <= bytes.size() && magic.size() <= bytes.size() - offset
        && std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

// The HTML rule: after leading white space, one of these openings in any
// ASCII case, then ">" or a space.
bool looks_like_html(std::span<uint8_t const> bytes)
{
    static constexpr std::array openings {
        "<!DOCTYPE HTML"sv,
        "<HTML"sv,
        "<HEAD"sv,
        "<SCRIPT"sv,
        "<IFRAME"sv,
        "<H1"sv,
        "<DIV"sv,
        "<FONT"sv,
        "<TABLE"sv,
        "<A"sv,
        "<STYLE"sv,
        "<TITLE"sv,
        "<B"sv,
        "<BODY"sv,
        "<BR"sv,
        "<P"sv,
        "<!--"sv,
    };
    auto is_white = [](uint8_t byte) { return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' '; };
    size_t start = 0;
    while (start < bytes.size() && is_white(bytes[start]))
        ++start;
    auto rest = bytes.subspan(start);
    return std::any_of(openings.begin(), openings.end(), [&](std::string_view opening) {
        if (rest.size() <= opening.size())
            return false;
        for (size_t i = 0; i < opening.size(); ++i) {
            if (to_ascii_upper(static_cast<char>(rest[i])) != opening[i])
                return false;
        }
        uint8_t next = rest[opening.size()];
        return next == '>' || next == ' ';
    });
}

// ISO base media files ("ftyp" box): the major brand tells the kind.
std::optional<std::string_view> iso_media_type(std::span<uint8_t const> bytes)
{
    if (!has_at(bytes, 4, "ftyp"sv) || bytes.size() < 12)
        return std::nullopt;
    std::string_view brand(reinterpret_cast<char const*>(bytes.data() + 8), 4);
    if (brand == "avif"sv || brand == "avis"sv)
        return "image/avif"sv;
    if (brand == "heic"sv || brand == "heix"sv || brand == "mif1"sv || brand == "msf1"sv)
        return "image/heif"sv;
    if (brand == "M4A "sv || brand == "M4B "sv)
        return "audio/mp4"sv;
    if (brand == "qt  "sv)
        return "video/quicktime"sv;
    if (brand.starts_with("3g"sv))
        return "video/3gpp"sv;
    return "video/mp4"sv;
}

std::optional<std::string_view> riff_type(std::span<uint8_t const> bytes)
{
    if (!has_at(bytes, 0, "RIFF"sv))
        return std::nullopt;
    if (has_at(bytes, 8, "WEBP"sv))
        return "image/webp"sv;
    if (has_at(bytes, 8, "WAVE"sv))
        return "audio/wav"sv;
    if (has_at(bytes, 8, "AVI "sv))
        return "video/x-msvideo"sv;
    return std::nullopt;
}

// Matroska and WebM share the EBML header; the document type names which.
std::optional<std::string_view> ebml_type(std::span<uint8_t const> bytes)
{
    if (!has_at(bytes, 0, "\x1A\x45\xDF\xA3"sv))
        return std::nullopt;
    auto head = bytes.subspan(0, std::min<size_t>(bytes.size(), 64));
    static constexpr std::string_view webm = "webm";
    bool is_webm = std::search(head.begin(), head.end(), webm.begin(), webm.end(), [](uint8_t byte, char wanted) {
        return byte == static_cast<uint8_t>(wanted);
    }) != head.end();
    return is_webm ? "video/webm"sv : "video/x-matroska"sv;
}

} // namespace

std::optional<std::string_view> content_type_from_signature(std::span<uint8_t const> bytes)
{
    if (looks_like_html(bytes))
        return "text/html"sv;
    for (auto recognise : { iso_media_type, riff_type, ebml_type }) {
        if (auto type = recognise(bytes))
            return type;
    }
    for (auto const& signature : signatures) {
        if (has_at(bytes, signature.offset, signature.magic))
            return signature.type;
    }
    return std::nullopt;
}

std::string_view content_type_from_extension(std::string_view path)
{
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr std::array table {
        Entry { "bin"sv, "application/octet-stream"sv },
        Entry { "css"sv, "text/css"sv },
        Entry { "less"sv, "text/css"sv },
        Entry { "sass"sv, "text/css"sv },
        Entry { "styl"sv, "text/css"sv },
        Entry { "csv"sv, "text/csv"sv },
        Entry { "html"sv, "text/html"sv },
        Entry { "ico"sv, "image/vnd.microsoft.icon"sv },
        Entry { "js"sv, "text/javascript"sv },
        Entry { "mjs"sv, "text/javascript"sv },
        Entry { "json"sv, "application/json"sv },
        Entry { "jsonld"sv, "application/ld+json"sv },
        Entry { "mp4"sv, "video/mp4"sv },
        Entry { "rtf"sv, "application/rtf"sv },
        Entry { "svg"sv, "image/svg+xml"sv },
        Entry { "txt"sv, "text/plain"sv },
    };
    auto dot = path.rfind('.');
    auto extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (auto const& entry : table) {
        if (entry.extension == extension)
            return entry.type;
    }
    return "text/html"sv;
}

std::string_view content_type_for(std::span<uint8_t const> bytes, std::string_view path)
{
    if (!path.ends_with(".svg"sv)) {
        auto recognised = content_type_from_signature(bytes);
        if (recognised && *recognised != "text/plain"sv)
            return *recognised;
    }
    return content_type_from_extension(path);
}

} // namespace casement

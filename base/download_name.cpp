/*
 * Turns a suggested name into a plain file name by cutting the path, repairing the encoding,
 * replacing bytes, trimming and shortening, in that order. The Windows variant and the search for
 * a free name both start from that result. extension_of() decides what counts as an extension for
 * shortening and for numbering, so the two agree.
 */
#include "base/download_name.h"

#include "base/utf8.h"
#include "base/windows_device_name.h"

namespace casement {

namespace {

bool is_unsafe_byte(unsigned char c)
{
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\';
}

bool is_trimmed(char c)
{
    return c == '.' || c == ' ';
}

// The length of the longest prefix of `text` of at most `limit` bytes that
// ends on a character boundary.
size_t character_boundary(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    size_t end = limit;
    // Steps back over UTF-8 continuation bytes (binary 10xxxxxx). If a two-byte character fills
    // bytes 199 and 200 and the limit is 200, the cut moves to 199 and drops it whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// The extension with its dot ("." + up to 16 bytes), or nothing.
std::string_view extension_of(std::string_view name)
{
    auto dot = name.rfind('.');
    // The 17 counts the dot. A dot at the very start gives no extension, so such a name is
    // numbered at its end.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 17)
        return {};
    return name.substr(dot);
}

} // namespace

std::string safe_download_name(std::string_view suggested)
{
    auto separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos)
        suggested.remove_prefix(separator + 1);
    std::string name = utf8_lossy(suggested);
    for (char& c : name) {
        if (is_unsafe_byte(static_cast<unsigned char>(c)))
            c = '_';
    }
    size_t first = 0;
    while (first < name.size() && is_trimmed(name[first]))
        ++first;
    size_t last = name.size();
    while (last > first && is_trimmed(name[last - 1]))
        --last;
    name = name.substr(first, last - first);
    if (name.empty())
        return "download";
    if (name.size() > kLongestDownloadName) {
        std::string extension(extension_of(name));
        std::string_view stem(name.data(), name.size() - extension.size());
        // The extension's bytes come off the limit first: with ".pdf", the stem keeps at most 196
        // of the 200 bytes.
        stem = stem.substr(0, character_boundary(stem, kLongestDownloadName - extension.size()));
        name = std::string(stem) + extension;
    }
    return name;
}

std::string numbered_download_name(std::string_view name, unsigned number)
{
    auto extension = extension_of(name);
    std::string_view stem = name.substr(0, name.size() - extension.size());
    return std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
}

std::optional<std::string> first_free_download_name(std::string_view suggested, std::function<bool(std::string const& name)> const& taken)
{
    std::string const name = safe_download_name(suggested);
    // taken is asked at most 1001 times: once here and up to 1000 times in the loop.
    if (!taken(name))
        return name;
    for (unsigned number = 1; number <= kMostNumberedDownloadNames; ++number) {
        std::string numbered = numbered_download_name(name, number);
        if (!taken(numbered))
            return numbered;
    }
    return std::nullopt;
}

std::string windows_download_name(std::string_view suggested)
{
    std::string name = safe_download_name(suggested);
    for (char& c : name) {
        // ":" would also name a hidden stream of another file.
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            c = '_';
    }
    if (is_windows_device_name(name))
        name.insert(0, "_");
    return name;
}

} // namespace casement

#pragma once

// Names for files that a web page downloads. The page's server suggests the
// name; what lands on disk is a plain file name inside the download folder,
// never a path, never hidden, never one that replaces another file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

// The longest name given, in bytes; a longer one is cut (keeping its
// extension where it fits) on a character boundary.
inline constexpr size_t kLongestDownloadName = 200;

// `suggested` reduced to a safe file name: only its last path component
// (after the last "/" or "\"), control characters and path separators
// replaced with "_", leading dots and spaces and trailing dots and spaces
// removed, bytes that are not valid UTF-8 replaced; "download" when nothing
// is left.
std::string safe_download_name(std::string_view suggested);

// The safe name made one that Windows takes as a plain file: the characters
// it refuses in names (`<>:"|?*`) replaced with "_", and "_" put before a
// device name (is_windows_device_name).
std::string windows_download_name(std::string_view suggested);

// The name to try after `name` is taken: "report.pdf" becomes
// "report (1).pdf" for `number` 1, "archive" becomes "archive (2)".
std::string numbered_download_name(std::string_view name, unsigned number);

// Numbering gives up after this many taken names.
inline constexpr unsigned kMostNumberedDownloadNames = 1000;

// The first name for `suggested` that `taken` says is free: its safe name,
// then that name numbered from 1 up to kMostNumberedDownloadNames; nothing
// when all of them are taken. `taken` is asked about plain file names of
// the download folder.
std::optional<std::string> first_free_download_name(std::string_view suggested, std::function<bool(std::string const& name)> const& taken);

} // namespace casement

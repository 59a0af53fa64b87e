#pragma once

// Windows verbatim paths ("\\?\C:\dir\file") name files literally and skip
// the usual path processing; the shell's folder APIs do not take them. When
// the rest is an ordinary drive path that means the same file without the
// prefix, the prefix can go.
//
// Ordinary: a drive letter, ":" and "\"; below that
// only non-empty components separated by "\" (one trailing "\" allowed),
// none of them "." or "..", none ending in "." or " " (which ordinary paths
// would trim), none a reserved device name ("CON", "NUL", "COM1", … with or
// without an extension); and short enough (under 260 characters) to be used
// without the prefix.

#include <string_view>

namespace casement {

// `path` without the verbatim prefix when the rest is an ordinary drive path;
// otherwise `path` unchanged.
std::string_view without_verbatim_drive_prefix(std::string_view path);

} // namespace casement

#pragma once

// The XDG user-directories file (user-dirs.dirs below the XDG config home),
// read without the desktop libraries. Each line that counts has the form
//     XDG_MUSIC_DIR="$HOME/Music"
// with a value that is either "$HOME" followed by a path below it, or an
// absolute path; a backslash takes the next character literally. Other lines
// (comments, anything malformed) are skipped, and a later line wins.

#include <map>
#include <string>
#include <string_view>

namespace casement {

// Variable name ("XDG_MUSIC_DIR") to folder, without a trailing "/". A folder
// that is the home folder itself is the file's way of switching that kind
// off, and is left out.
std::map<std::string, std::string, std::less<>> parse_xdg_user_dirs(std::string_view text, std::string_view home);

} // namespace casement

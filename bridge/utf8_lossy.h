#pragma once

// Turns bytes into valid UTF-8 text: every maximal ill-formed subsequence
// becomes one U+FFFD replacement character, as the Unicode standard
// recommends and web browsers do.

#include <string>
#include <string_view>

namespace casement {

std::string utf8_lossy(std::string_view bytes);
// The same, returning `bytes` itself when it is valid already.
std::string utf8_lossy(std::string&& bytes);

} // namespace casement

#pragma once

// UTF-8 (the shell's text) to and from UTF-16 (the Windows API's).

#include <optional>
#include <string>
#include <string_view>

namespace casement::platform {

// Nothing when `text` is not valid UTF-8.
std::optional<std::wstring> utf8_to_wide(std::string_view text);
// Invalid UTF-16 (lone surrogates) becomes U+FFFD.
std::string wide_to_utf8(std::wstring_view text);

} // namespace casement::platform

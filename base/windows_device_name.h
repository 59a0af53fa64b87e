#pragma once

// Whether Windows takes a path component for a device rather than a file:
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, and COM or LPT followed by one digit
// 0 to 9 or a superscript ¹, ² or ³, in any letter case, with or without
// an extension or trailing spaces ("nul.txt", "COM¹ .log").

#include <string_view>

namespace casement {

bool is_windows_device_name(std::string_view component);

} // namespace casement

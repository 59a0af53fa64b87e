#pragma once

#include <windows.h>

#include <string>

namespace casement::platform {

// Tells the user why the program cannot go on, in a dialog titled "Error"
// (a program without a console has no other place to say it), and returns
// once it is dismissed.
void show_error_dialog(std::wstring const& text);

} // namespace casement::platform

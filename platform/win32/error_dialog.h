#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace casement::platform {

using TaskDialogFunction = HRESULT(WINAPI*)(TASKDIALOGCONFIG const*, int*, int*, BOOL*);

// TaskDialogIndirect, from version 6 of the common controls, which the
// executable's manifest selects; null without that manifest, where a
// message box has to do.
TaskDialogFunction task_dialog_function();

// Tells the user why the program cannot go on, in a dialog titled "Error"
// (a program without a console has no other place to say it), and returns
// once it is dismissed.
void show_error_dialog(std::wstring const& text);

} // namespace casement::platform

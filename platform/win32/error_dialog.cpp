#include "platform/win32/error_dialog.h"

#include <commctrl.h>

namespace casement::platform {

void show_error_dialog(std::wstring const& text)
{
    // As for the runtime dialog: the task dialog when the manifest selects
    // version 6 of the common controls, a message box otherwise.
    using TaskDialogIndirectFunction = HRESULT(WINAPI*)(TASKDIALOGCONFIG const*, int*, int*, BOOL*);
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    auto task_dialog = controls
        ? reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
        : nullptr;
    if (!task_dialog) {
        MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
        return;
    }
    TASKDIALOGCONFIG config {};
    config.cbSize = sizeof(config);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    task_dialog(&config, nullptr, nullptr, nullptr);
}

} // namespace casement::platform

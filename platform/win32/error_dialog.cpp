/*
 * Shows a blocking error dialog, looking the task dialog up at run time so that the program still
 * starts, and falls back to a message box, where the export is absent.
 */
#include "platform/win32/error_dialog.h"

namespace casement::platform {

TaskDialogFunction task_dialog_function()
{
    // Never freed, so the returned pointer stays valid.
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    return controls ? reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                    : nullptr;
}

void show_error_dialog(std::wstring const& text)
{
    auto task_dialog = task_dialog_function();
    if (!task_dialog) {
        MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
        return;
    }
    TASKDIALOGCONFIG config {};
    config.cbSize = sizeof(config);
    // Lets Escape dismiss the dialog although it has no Cancel button.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    task_dialog(&config, nullptr, nullptr, nullptr);
}

} // namespace casement::platform

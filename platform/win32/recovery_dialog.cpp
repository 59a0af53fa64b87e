#include "platform/win32/recovery_dialog.h"
#include "platform/win32/error_dialog.h"

namespace casement::platform {

namespace {

constexpr int kPrimaryButton = 100;
constexpr int kSecondaryButton = 101;

} // namespace

HRESULT CALLBACK RecoveryDialog::notified(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data)
{
    auto* self = reinterpret_cast<RecoveryDialog*>(data);
    if (notification == TDN_CREATED) {
        self->m_dialog = dialog;
        // The dialog stays in front of its window, but leaves the window to
        // the user: its close button works while the question is open.
        if (HWND owner = GetWindow(dialog, GW_OWNER))
            EnableWindow(owner, TRUE);
        // Withdrawn while it was being made.
        if (self->m_withdrawn)
            PostMessageW(dialog, TDM_CLICK_BUTTON, kPrimaryButton, 0);
    } else if (notification == TDN_DESTROYED) {
        self->m_dialog = nullptr;
    }
    return S_OK;
}

RecoveryDialog::Answer RecoveryDialog::show(HWND owner, Texts const& texts)
{
    if (m_withdrawn)
        return Answer::Withdrawn;
    auto task_dialog = task_dialog_function();
    if (!task_dialog) {
        // Without version 6 of the common controls (no manifest) a message
        // box asks instead: Retry stands for the button that reloads.
        bool two = !texts.secondary.empty();
        int chosen = MessageBoxW(owner, texts.message.c_str(), texts.title.c_str(), MB_RETRYCANCEL | MB_ICONWARNING);
        if (m_withdrawn)
            return Answer::Withdrawn;
        if (chosen == IDRETRY)
            return two ? Answer::Secondary : Answer::Primary;
        return two ? Answer::Primary : Answer::Dismissed;
    }
    TASKDIALOG_BUTTON buttons[2] = { { kPrimaryButton, texts.primary.c_str() }, { kSecondaryButton, texts.secondary.c_str() } };
    TASKDIALOGCONFIG config {};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = texts.title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszMainInstruction = texts.title.c_str();
    config.pszContent = texts.message.c_str();
    config.pButtons = buttons;
    config.cButtons = texts.secondary.empty() ? 1 : 2;
    config.nDefaultButton = kPrimaryButton;
    config.pfCallback = &RecoveryDialog::notified;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
    int chosen = 0;
    HRESULT shown = task_dialog(&config, &chosen, nullptr, nullptr);
    m_dialog = nullptr;
    if (m_withdrawn)
        return Answer::Withdrawn;
    if (FAILED(shown))
        return Answer::Dismissed;
    if (chosen == kPrimaryButton)
        return Answer::Primary;
    if (chosen == kSecondaryButton)
        return Answer::Secondary;
    return Answer::Dismissed;
}

void RecoveryDialog::withdraw()
{
    m_withdrawn = true;
    // The click ends the dialog's loop once this returns to it; show()
    // then answers Withdrawn.
    if (m_dialog)
        SendMessageW(m_dialog, TDM_CLICK_BUTTON, kPrimaryButton, 0);
}

} // namespace casement::platform

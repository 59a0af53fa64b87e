#pragma once

#include <windows.h>

#include <string>

namespace casement::platform {

// A question the program puts to the user about its page (the failure
// notice, the offer to wait for a silent page): a task dialog owned by the
// window, which stays usable (it can be closed) while the dialog is up. Its own message loop runs on the main thread, so the window,
// timers, posted work and the engine's callbacks all go on while it is up;
// it is therefore shown only from the main loop, never inside an engine
// callback. The program may take it away (withdraw) before or while it is
// shown.
class RecoveryDialog {
public:
    struct Texts {
        std::wstring title;
        std::wstring message;
        // The default button, and an optional second one.
        std::wstring primary;
        std::wstring secondary;
    };
    enum class Answer {
        Primary,
        Secondary,
        // Closed by the user (Escape, the title bar's close button), or its
        // window went away.
        Dismissed,
        Withdrawn,
    };

    // Shows the dialog over `owner` and returns once it is answered.
    Answer show(HWND owner, Texts const&);
    // Closes the dialog if it is up, and keeps it from being shown later;
    // show() then answers Withdrawn.
    void withdraw();
    bool withdrawn() const { return m_withdrawn; }

private:
    static HRESULT CALLBACK notified(HWND, UINT, WPARAM, LPARAM, LONG_PTR);

    HWND m_dialog { nullptr };
    bool m_withdrawn { false };
};

} // namespace casement::platform

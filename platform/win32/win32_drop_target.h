#pragma once

#include "platform/win32/win32_window.h"

#include <oleidl.h>

#include <atomic>
#include <string>
#include <vector>

namespace casement::platform {

// Files dragged onto a window belong to the shell: this OLE drop target
// accepts them as a copy and reports the drag to the window's client as
// the four drag events, with positions in client pixels. It serves where no
// engine window lies over the client area; over the web view the engine's
// own target takes drags, and the page's file drop forwarder reports them
// (page/file_drop_forwarder.js).
// COM interfaces have no virtual destructor: Release() ends the object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileDropTarget final : public IDropTarget {
public:
    // Registers a target for the window; null when OLE refuses.
    static FileDropTarget* attach(Win32Window&);
    // Revokes the registrations and lets go of the target; null is fine.
    static void detach(FileDropTarget*);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD key_state, POINTL, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD key_state, POINTL, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD key_state, POINTL, DWORD* effect) override;

private:
    explicit FileDropTarget(Win32Window& window)
        : m_window(&window)
    {
    }
    void report(WindowEvent const&);
    Position client_position(POINTL) const;

    std::atomic<ULONG> m_references { 1 };
    Win32Window* m_window;
    HWND m_handle { nullptr };
    bool m_has_files { false };
};
#pragma GCC diagnostic pop

// The file paths a data object carries (CF_HDROP), in UTF-8.
std::vector<std::string> dropped_paths(IDataObject*);

} // namespace casement::platform

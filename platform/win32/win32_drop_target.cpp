#include "platform/win32/win32_drop_target.h"
#include "platform/win32/win32_text.h"

#include <shellapi.h>

namespace casement::platform {

std::vector<std::string> dropped_paths(IDataObject* data)
{
    std::vector<std::string> paths;
    if (!data)
        return paths;
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (FAILED(data->GetData(&format, &medium)))
        return paths;
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(static_cast<size_t>(length) + 1, L'\0');
            UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(copied);
            paths.push_back(wide_to_utf8(path));
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return paths;
}

FileDropTarget* FileDropTarget::attach(Win32Window& window)
{
    auto* target = new FileDropTarget(window);
    target->m_handle = window.handle();
    if (FAILED(RegisterDragDrop(window.handle(), target))) {
        target->Release();
        return nullptr;
    }
    return target;
}

void FileDropTarget::detach(FileDropTarget* target)
{
    if (!target)
        return;
    RevokeDragDrop(target->m_handle);
    target->m_window = nullptr;
    target->Release();
}

HRESULT FileDropTarget::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FileDropTarget::AddRef()
{
    return ++m_references;
}

ULONG FileDropTarget::Release()
{
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

void FileDropTarget::report(WindowEvent const& event)
{
    if (m_window && m_window->client())
        m_window->client()->window_event(*m_window, event);
}

Position FileDropTarget::client_position(POINTL point) const
{
    POINT client { point.x, point.y };
    ScreenToClient(m_handle, &client);
    return { static_cast<double>(client.x), static_cast<double>(client.y) };
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect)
{
    auto paths = dropped_paths(data);
    m_has_files = !paths.empty();
    if (effect)
        *effect = m_has_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (m_has_files)
        report(WindowEvent { .kind = WindowEvent::Kind::DragEntered, .position = client_position(point), .paths = std::move(paths) });
    return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect)
{
    if (effect)
        *effect = m_has_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (m_has_files)
        report(WindowEvent { .kind = WindowEvent::Kind::DragOver, .position = client_position(point) });
    return S_OK;
}

HRESULT FileDropTarget::DragLeave()
{
    if (m_has_files)
        report(WindowEvent { .kind = WindowEvent::Kind::DragLeft });
    m_has_files = false;
    return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect)
{
    auto paths = dropped_paths(data);
    if (effect)
        *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    if (!paths.empty())
        report(WindowEvent { .kind = WindowEvent::Kind::DragDropped, .position = client_position(point), .paths = std::move(paths) });
    m_has_files = false;
    return S_OK;
}

} // namespace casement::platform

#pragma once

// What a file manager hands over when files are dropped: a CF_HDROP block
// (DROPFILES followed by the wide paths, each ended by a NUL, and a final
// NUL) in global memory, as the medium of IDataObject::GetData.

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

inline HRESULT fill_dropped_files_medium(std::vector<std::wstring> const& paths, STGMEDIUM* medium)
{
    std::wstring list;
    for (auto const& path : paths)
        list += path + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    if (!memory)
        return E_OUTOFMEMORY;
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

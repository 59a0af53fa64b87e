#pragma once

#include <windows.h>

#include <objbase.h>

namespace casement::platform {

// The calling thread joins a single-threaded COM apartment for one shell
// call and leaves it again, as ShellExecuteEx and the shell's folder calls
// want COM to be initialised. A thread already in an apartment keeps it
// (its CoInitializeEx answers RPC_E_CHANGED_MODE, and nothing is left).
class ComApartment {
public:
    ComApartment()
        : m_joined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComApartment()
    {
        if (m_joined)
            CoUninitialize();
    }
    ComApartment(ComApartment const&) = delete;
    ComApartment& operator=(ComApartment const&) = delete;

private:
    bool m_joined;
};

} // namespace casement::platform

/*
 * Counts references for hand-written COM objects. ComObject starts at one, a reference owned by
 * whoever called new, answers QueryInterface from its list of IDs and deletes itself when the
 * count reaches zero. Held keeps one reference for its lifetime, either adding its own or taking
 * over the creator's.
 */
#pragma once

// IUnknown for the scripted engine's objects: each implements one SDK
// interface (and the interfaces it extends), named by their IDs.

#include <windows.h>

#include <objidl.h>

#include <WebView2.h>

#include <atomic>
#include <initializer_list>
#include <vector>

namespace scripted_engine {

template<typename Interface> class ComObject : public Interface {
public:
    explicit ComObject(std::initializer_list<IID const*> ids)
        : m_ids(ids)
    {
    }
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        bool known = IsEqualIID(id, IID_IUnknown);
        // A listed ID is answered with the same Interface pointer whichever it is, so the list may
        // name only Interface and its bases.
        for (auto const* each : m_ids)
            known = known || IsEqualIID(id, *each);
        if (!known) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local because the members are gone after delete this.
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_references { 1 };
    std::vector<IID const*> m_ids;
};

// A reference that is released with its holder.
template<typename Interface> class Held {
public:
    Held() = default;
    // With add_reference false the holder takes over a reference the caller already owns, such as
    // the one from new.
    explicit Held(Interface* object, bool add_reference = true)
        : m_object(object)
    {
        if (m_object && add_reference)
            m_object->AddRef();
    }
    Held(Held const& other)
        : Held(other.m_object)
    {
    }
    Held& operator=(Held const& other)
    {
        // The copy takes its reference before the old one is released, so self-assignment can't
        // destroy the object.
        Held copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    ~Held()
    {
        if (m_object)
            m_object->Release();
    }
    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Interface* m_object { nullptr };
};

} // namespace scripted_engine

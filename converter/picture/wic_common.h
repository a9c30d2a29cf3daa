#pragma once
// What the Windows side's users of COM share (Windows only): an owned COM
// interface pointer, the process's apartment, the Windows Imaging
// Component's (WIC) imaging factory of the process, which the picture
// decoder, the clip reader and the show's encoders use, what their streams
// share, and a result's number for messages.
#include <objidl.h>

#include <string>
#include <utility>

struct IWICImagingFactory;

namespace panelcast {

// An owned COM interface pointer.
template <typename T>
class Com {
public:
    Com() = default;
    ~Com() { Reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com& operator=(Com&& other) noexcept {
        if (this != &other) {
            Reset();
            std::swap(pointer, other.pointer);
        }
        return *this;
    }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }
    T** Out() {
        Reset();
        return &pointer;
    }
    explicit operator bool() const { return pointer != nullptr; }
    void Reset() {
        if (pointer) pointer->Release();
        pointer = nullptr;
    }

private:
    T* pointer = nullptr;
};

// What the streams handed to WIC and Media Foundation share: each says how
// it reads, writes, seeks, tells its length and counts its references; what
// no caller here asks for is refused.
class ComStream : public IStream {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }

protected:
    ~ComStream() = default;
};

// Holds up the process's multithreaded apartment from the first call to
// the end (CoIncrementMTAUsage), so that a thread that joined no apartment
// uses COM in it; false when COM refuses.
bool HoldProcessApartment();

// WIC's imaging factory, one for the process, made at the first use and
// kept to the end; null when WIC does not start. A thread that joined a
// window's single-threaded apartment uses it as it is: WIC's factory, its
// decoders and its encoders are free-threaded.
IWICImagingFactory* WicFactory();

// A COM call's result as its number ("0x80004005"), by which a failure of
// WIC's or Media Foundation's, which the system has no sentence for, is
// looked up. (An HRESULT is a long.)
std::string HresultText(long result);

}  // namespace panelcast

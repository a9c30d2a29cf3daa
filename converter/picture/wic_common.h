#pragma once
// What the Windows side's users of COM share (Windows only): an owned COM
// interface pointer, and the Windows Imaging Component's (WIC) imaging
// factory of the process, which the picture decoder and the show's
// encoders both use.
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

// Holds up the process's multithreaded apartment from the first call to
// the end (CoIncrementMTAUsage), so that a thread that joined no apartment
// uses COM in it; false when COM refuses.
bool HoldProcessApartment();

// WIC's imaging factory, one for the process, made at the first use and
// kept to the end; null when WIC does not start. A thread that joined a
// window's single-threaded apartment uses it as it is: WIC's factory, its
// decoders and its encoders are free-threaded.
IWICImagingFactory* WicFactory();

}  // namespace panelcast

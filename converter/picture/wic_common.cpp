#include "converter/picture/wic_common.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <cstdio>

namespace panelcast {

// Nothing is kept for each thread: MinGW's emulated thread-local storage
// may free a thread_local's memory before the object's destructor runs at
// the thread's end, so a factory or an apartment kept per thread was
// released through freed memory.
bool HoldProcessApartment() {
    static const bool held = [] {
        CO_MTA_USAGE_COOKIE cookie{};
        return SUCCEEDED(CoIncrementMTAUsage(&cookie));
    }();
    return held;
}

IWICImagingFactory* WicFactory() {
    static IWICImagingFactory* const factory = [] {
        IWICImagingFactory* made = nullptr;
        if (!HoldProcessApartment() ||
            FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&made))))
            return static_cast<IWICImagingFactory*>(nullptr);
        return made;
    }();
    return factory;
}

std::string HresultText(long result) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

}  // namespace panelcast

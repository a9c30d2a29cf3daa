/*
 * Composes UTF-16 text by way of UTF-8, the only form GLib normalizes: U+0065 U+0301 goes in as
 * two units and U+00E9 comes out as one.
 */
#include <glib.h>

#include <memory>

#include "converter/platform/charset.h"

namespace panelcast::platform {
namespace {

struct GFreer {
    void operator()(void* p) const { g_free(p); }
};

}  // namespace

std::optional<std::u16string> ComposedNfc(std::u16string_view units) {
    if (units.empty()) return std::u16string();
    static_assert(sizeof(gunichar2) == sizeof(char16_t));
    const auto* in = reinterpret_cast<const gunichar2*>(units.data());
    // Null when the input is malformed, such as an unpaired surrogate, and the caller then gets
    // nullopt; empty input gives an empty string instead.
    const std::unique_ptr<gchar, GFreer> utf8(
        g_utf16_to_utf8(in, static_cast<glong>(units.size()), nullptr, nullptr, nullptr));
    if (!utf8) return std::nullopt;
    const std::unique_ptr<gchar, GFreer> composed(g_utf8_normalize(utf8.get(), -1, G_NORMALIZE_NFC));
    if (!composed) return std::nullopt;
    glong written = 0;
    const std::unique_ptr<gunichar2, GFreer> out(
        g_utf8_to_utf16(composed.get(), -1, nullptr, &written, nullptr));
    if (!out) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(out.get()), static_cast<std::size_t>(written));
}

}  // namespace panelcast::platform

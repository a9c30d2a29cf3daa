/*
 * Turns errno numbers into sentences and fault kinds back into errno numbers, so a failure the
 * caller found itself reads like one a system call returned.
 */
#include <cstring>

#include "converter/platform/posix_error.h"

namespace panelcast::platform {

std::string Describe(const SystemError& error) { return std::strerror(error.code); }

SystemError ErrorOf(Fault fault) {
    switch (fault) {
        case Fault::None: return {};
        case Fault::NotFound: return {fault, ENOENT};
        case Fault::Exists: return {fault, EEXIST};
        case Fault::Link: return {fault, ELOOP};
        case Fault::NotFolder: return {fault, ENOTDIR};
        case Fault::IsFolder: return {fault, EISDIR};
        case Fault::NoReader: return {fault, ENXIO};
        case Fault::WouldBlock: return {fault, EWOULDBLOCK};
        case Fault::NoSpace: return {fault, ENOSPC};
        case Fault::Closed: return {fault, EBADF};
        case Fault::Other: break;
    }
    // Fault::Other ends here, so even a failure without a kind of its own carries a non-zero
    // number.
    return {Fault::Other, EIO};
}

}  // namespace panelcast::platform

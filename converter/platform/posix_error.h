/*
 * Sorts errno values into the Fault kinds that callers test for, and keeps the number beside the
 * kind.
 */
#pragma once
// For the POSIX files of this folder only: errno as the layer's failure.
#include <cerrno>

#include "converter/platform/fault.h"

namespace panelcast::platform {

inline SystemError ErrorFromErrno(int code) {
    // A code without a case stays Fault::Other, told apart only by its number.
    Fault fault = Fault::Other;
    switch (code) {
        case ENOENT: fault = Fault::NotFound; break;
        case EEXIST: fault = Fault::Exists; break;
        case ELOOP: fault = Fault::Link; break;
        case ENOTDIR: fault = Fault::NotFolder; break;
        case EISDIR: fault = Fault::IsFolder; break;
        case ENXIO: fault = Fault::NoReader; break;
        case EWOULDBLOCK: fault = Fault::WouldBlock; break;
        case ENOSPC: fault = Fault::NoSpace; break;
        case EBADF: fault = Fault::Closed; break;
        default: break;
    }
    return {fault, code};
}

// Call it straight after the failure, before another call can change errno.
inline SystemError LastError() { return ErrorFromErrno(errno); }

}  // namespace panelcast::platform

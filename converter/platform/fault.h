#pragma once
// How a call into the operating system fails, in one vocabulary for every
// platform: the kind of failure, for the callers that act on it, and the
// system's own number, for the sentence a message shows.
#include <string>
#include <string_view>

namespace panelcast::platform {

enum class Fault {
    None,
    NotFound,    // nothing has the name
    Exists,      // something already has the name
    Link,        // a symbolic link where links are not followed
    NotFolder,   // a folder was asked for and this is none
    IsFolder,    // a file was asked for and this is a folder
    NoReader,    // a FIFO without a reader, a device without its driver
    WouldBlock,  // the call would have to wait (a lock held elsewhere)
    NoSpace,     // the disk took nothing more
    Closed,      // the handle is not open
    Other,
};

struct SystemError {
    Fault fault = Fault::None;
    int code = 0;  // the system's own number for the failure
};

// The system's sentence for the failure ("No such file or directory").
std::string Describe(const SystemError& error);
// What failed, then the system's sentence: "cannot create the file: " and
// "No such file or directory".
inline std::string Describe(std::string_view what, const SystemError& error) {
    return std::string(what) + Describe(error);
}

// A failure that the caller finds itself rather than a call returning it
// (a write that took no byte, a folder where a file was wanted), with the
// number the system gives that kind of failure.
SystemError ErrorOf(Fault fault);

}  // namespace panelcast::platform

#include <clocale>
#include <iostream>

#include "converter/cli/cli.h"
#include "converter/platform/process.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Every item allocates its pictures afresh (a 255 x 255 picture takes
    // some 260 KB twice over). By default the C library maps blocks that
    // large from the kernel and hands them back when they are freed, and
    // gives back the top of the heap, so each item paid for new pages again;
    // kept, the next item reuses them. The peak stays what one item needs.
    panelcast::platform::KeepFreedMemory(4 << 20, 16 << 20);
    return panelcast::RunCli(argc, argv, std::cout, std::cerr);
}

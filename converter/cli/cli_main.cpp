#include <clocale>
#include <iostream>
#include <string>
#include <vector>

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
    panelcast::platform::KeepRunningOnBrokenPipes();
    panelcast::platform::WriteStandardStreamsAsBytes();
    panelcast::platform::ShowUtf8OnConsoles(std::cout, std::cerr);
    // In UTF-8 on every system, so that a file name in any alphabet reaches
    // the file it names.
    const std::vector<std::string> args = panelcast::platform::CommandLineArguments(argc, argv);
    std::vector<const char*> pointers = {argc > 0 ? argv[0] : "panelcast-cli"};
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    return panelcast::RunCli(static_cast<int>(pointers.size()), pointers.data(), std::cout, std::cerr);
}

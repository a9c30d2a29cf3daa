#include <clocale>
#include <iostream>

#include "converter/cli/cli.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    return panelcast::RunCli(argc, argv, std::cout, std::cerr);
}

// Writes the manual page of the game, made from the same option table as --help.
#include <cstdio>
#include <fstream>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manpage OUT.6\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << app::ManPage();
    out.close();
    if (!out) {
        std::fprintf(stderr, "manpage: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}

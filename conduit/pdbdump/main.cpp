// rur.pdbdump: prints a handheld database file (".pdb") as text, for users and tests.
// Usage: rur.pdbdump FILE. Exit code 0, or 1 with the reason on standard error.
#include <cstdio>
#include <string>

#include "conduit/pdb_file.h"
#include "conduit/pdb_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rur.pdbdump FILE\n");
        return 1;
    }
    conduit::PdbDatabase db;
    std::string error;
    if (!conduit::loadPdbFile(argv[1], db, error)) {
        std::fprintf(stderr, "rur.pdbdump: %s\n", error.c_str());
        return 1;
    }
    std::string text = conduit::describePdb(db);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
}

// rur.form.register: the installation step that writes the form printer's folder as AppPath
// into the registry store, unless AppPath names a working installation already. Run by the
// build with the program folder as its argument; exit code 0 written or kept, 1 failed, 2 usage.
#include "printforms/core/form_install.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rur.form.register PROGRAM_FOLDER\n");
        return 2;
    }
    switch (formcore::RegisterFormPrinter(argv[1])) {
    case formcore::RegisterResult::Written: std::printf("AppPath set to %s\n", argv[1]); return 0;
    case formcore::RegisterResult::Kept: return 0;
    case formcore::RegisterResult::Failed: break;
    }
    std::fprintf(stderr, "rur.form.register: the registry store cannot be written\n");
    return 1;
}

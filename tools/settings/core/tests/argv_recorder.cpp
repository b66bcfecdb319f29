// A stand-in dialler for the tests: writes its arguments (after the program name), each ended
// by a zero byte, to the file or pipe that RUR_ARGV_RECORD names, and exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const char* target = std::getenv("RUR_ARGV_RECORD");
    if (!target)
        return 2;
    std::FILE* out = std::fopen(target, "wb");
    if (!out)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
    std::fclose(out);
    return 0;
}

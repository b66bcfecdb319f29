// rur.hotsync: the desktop sync driver. Runs every registered conduit over the handheld's
// databases (".pdb" files in a folder), or configures them, or registers itself as the desktop
// software's HotSync program (the main program does so at its start where none is registered).
// Usage: rur.hotsync [--handheld DIR] [--creator ID] [--configure] | --register
// Exit codes: 0 done, 1 a conduit could not run or failed, 2 bad usage.
#include "conduit/hotsync/registrations.h"
#include "conduit/hotsync/sync_run.h"
#include "platform/forms/wapplication.h"
#include "platform/win/paths.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    hotsync::SyncOptions options;
    std::string folder = win::programDirectory() + "Handheld/";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--register") {
            // The installation's step; a store that cannot be written is reported, not fatal.
            if (!hotsync::RegisterHotSyncPath(win::programDirectory() + hotsync::kDriverFile))
                std::fprintf(stderr, "rur.hotsync: HotSyncPath could not be written\n");
            return 0;
        }
        if (arg == "--configure")
            options.configure = true;
        else if (arg == "--handheld" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "--creator" && i + 1 < argc)
            options.creator = argv[++i];
        else {
            std::fprintf(stderr, "usage: rur.hotsync [--handheld DIR] [--creator ID] [--configure] | --register\n");
            return 2;
        }
    }
    // The conduits' dialogs and message boxes need the GUI application.
    EnsureGuiApplication();
    hotsync::Handheld handheld(folder);
    handheld.EchoLog(true);
    return hotsync::RunHotSync(handheld, options, [](const std::string& line) {
        std::printf("rur.hotsync: %s\n", line.c_str());
        std::fflush(stdout);
    });
}

// One HotSync of the sync driver: for each registered conduit (or one creator id), load its
// library by the path of its record, bind the handheld's services, ask for its version and
// name, then configure it or run it with the sync type its configuration chose.
#pragma once

#include "conduit/hotsync/handheld.h"

#include <functional>
#include <string>

namespace hotsync {

struct SyncOptions {
    std::string creator;     // empty: every registered conduit
    bool configure = false;  // run the configuration instead of the sync
};

// Returns 0 when every conduit ran and returned 0; 1 otherwise. `report` gets one line for each
// conduit (its name and result, or why it could not run).
int RunHotSync(Handheld& handheld, const SyncOptions& options, const std::function<void(const std::string&)>& report);

}  // namespace hotsync

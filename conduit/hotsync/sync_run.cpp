// The driver's run over the registered conduits, in the order of calls a HotSync makes.
#include "conduit/hotsync/sync_run.h"

#include "conduit/conduit_record.h"
#include "conduit/hotsync/registrations.h"
#include "conduit/sync_host.h"

#include <dlfcn.h>

#include <cstring>

namespace hotsync {

namespace {

// A conduit is run by looking up its record, loading the library named there, resolving its five
// entry points into this table and calling them in a fixed order. The services are bound first,
// then name and version are asked for, and last comes either the configuration or the sync itself.
// The two modes meet in the stored sync type: a configuration saves it and a later sync passes it
// to the open call. A failure ends only that conduit's turn and is kept for the exit code.
struct Conduit {
    RurBindSyncHostFn bind = nullptr;
    RurGetConduitVersionFn version = nullptr;
    RurGetConduitNameFn name = nullptr;
    RurOpenConduitFn open = nullptr;
    RurCfgConduitFn cfg = nullptr;
};

// F is deduced from the table's member, and the cast checks nothing, so the member's type must
// match the function the library exports under that name.
template <class F>
bool bind(void* library, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// Runs the conduit of one creator; the line reported tells how it went.
bool runOne(Handheld& handheld, const std::string& creator, const SyncOptions& options, std::string& line)
{
    int result = 0;
    const auto record = GetConduit(creator, result);
    conduit::ConduitRecordFields fields;
    std::string error;
    if (!record) {
        line = creator + ": no conduit registered (" + std::to_string(result) + ")";
        return false;
    }
    if (!conduit::ParseConduitRecord(*record, fields, error)) {
        line = creator + ": " + error;
        return false;
    }
    // dlopen() would search the system's library folders for a name without a slash and resolve
    // other relative paths against the working directory. The empty test comes first because
    // front() needs a character.
    if (fields.conduitPath.empty() || fields.conduitPath.front() != '/') {
        line = creator + ": the conduit path is not absolute: " + fields.conduitPath;
        return false;
    }
    // Never unloaded: a conduit may leave objects with the GUI application.
    void* library = dlopen(fields.conduitPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        // dlerror() clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        line = creator + ": cannot load " + fields.conduitPath + ": " + (why != nullptr ? why : "");
        return false;
    }
    Conduit c;
    // All five are required in either mode, so a library lacking one is turned away before any of
    // its functions is called.
    if (!bind(library, RUR_BIND_SYNC_HOST, c.bind) || !bind(library, RUR_GET_CONDUIT_VERSION, c.version) ||
        !bind(library, RUR_GET_CONDUIT_NAME, c.name) || !bind(library, RUR_OPEN_CONDUIT, c.open) ||
        !bind(library, RUR_CFG_CONDUIT, c.cfg)) {
        line = creator + ": " + fields.conduitPath + " lacks an entry point";
        return false;
    }
    if (c.bind(&handheld.Services()) != RUR_SYNC_OK) {
        line = creator + ": the conduit refused the services";
        return false;
    }
    char name[64] = {};
    c.name(name, sizeof name);
    // The high part is the major and the low byte the minor version, both in decimal: 0x010A is
    // shown as "1.10".
    line = creator + ": " + name + " " + std::to_string(c.version() >> 8) + "." + std::to_string(c.version() & 0xFF) + ": ";
    std::int32_t code = 0;
    if (options.configure) {
        RurCfgConduitInfo info{};
        info.version = 1;
        info.syncCurrent = SyncTypeOf(creator);
        std::uint32_t size = sizeof info;
        code = c.cfg(0, &info, &size);
        if (code == 0)
            SetSyncType(creator, info.syncNew);
        line += code == 0 ? "configured, sync type " + std::to_string(info.syncNew) : "configuration cancelled";
        // Cancelling leaves the stored sync type alone and still counts as success, so it does not
        // turn the exit code to 1.
        return code == 0 || code == RUR_CONDUIT_CANCELLED;
    }
    RurSyncProperties properties{};
    properties.syncType = SyncTypeOf(creator);
    properties.remoteDatabase = handheld.RemoteDatabase(fields.database);
    int manager = 0;
    code = c.open(&manager, &properties);
    line += "sync type " + std::to_string(properties.syncType) + ", result " + std::to_string(code);
    return code == 0;
}

}  // namespace

int RunHotSync(Handheld& handheld, const SyncOptions& options, const std::function<void(const std::string&)>& report)
{
    const std::vector<std::string> creators =
        options.creator.empty() ? RegisteredCreators() : std::vector<std::string>{options.creator};
    bool ok = true;
    if (creators.empty())
        report("no conduit registered");
    for (const std::string& creator : creators) {
        std::string line;
        // runOne() stands left of the && so that it is still called after an earlier conduit has
        // failed.
        ok = runOne(handheld, creator, options, line) && ok;
        report(line);
    }
    // With no conduit registered the loop does not run and the result is 0.
    return ok ? 0 : 1;
}

}  // namespace hotsync

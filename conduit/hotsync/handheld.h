// The handheld as the sync driver offers it to a conduit: its databases are ".pdb" files in one
// folder, opened, created, read and written through the sync-manager services of sync_host.h,
// and the sync log is kept as lines. One handheld serves the services at a time.
#pragma once

#include "conduit/pdb_file.h"
#include "conduit/sync_host.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hotsync {

class Handheld {
public:
    // `folder` holds the database files, "<name>.pdb".
    explicit Handheld(std::string folder);
    ~Handheld();
    Handheld(const Handheld&) = delete;
    Handheld& operator=(const Handheld&) = delete;

    // The remote-database value a conduit passes to the open call for the database `name`.
    std::uint32_t RemoteDatabase(const std::string& name);

    // The services, bound to this handheld until another one asks for them or it is destroyed.
    const RurSyncHost& Services();

    std::string FileOf(const std::string& name) const { return folder_ + name + ".pdb"; }

    // The sync log: one line a call, "<activity>: <text>".
    const std::vector<std::string>& Log() const { return log_; }
    // Every service called, by name, in order.
    const std::vector<std::string>& Calls() const { return calls_; }
    // The n-th record write (from 1) fails; 0: none fails.
    void FailRecordWrite(int n) { failWrite_ = n; }
    // Echoes every log line to standard output.
    void EchoLog(bool on) { echo_ = on; }

private:
    struct Access;
    friend struct Access;
    void addLine(int activity, const std::string& text);
    // Rebuilds recordAt_ from the open database's records.
    void indexRecords();

    std::string folder_;
    std::vector<std::string> remotes_;
    std::optional<conduit::PdbDatabase> open_;
    std::unordered_map<std::uint32_t, std::size_t> recordAt_;  // the open database's records by id
    std::string openName_;
    std::vector<std::string> log_;
    std::vector<std::string> calls_;
    int failWrite_ = 0;
    int writes_ = 0;
    int registered_ = 0;
    bool echo_ = false;
    bool tidied_ = false;  // the temporary files of earlier runs are removed at the first save
};

}  // namespace hotsync

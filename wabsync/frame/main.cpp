// rur.wabsync: mirrors the addresses one user may read into the address-book folder, steered by
// the main program through the shared block. Exit code 0 after a terminate command, -1 (255)
// when the shared objects cannot be opened.
#include "consolelog/console_log.h"
#include "platform/data/wtransaction.h"
#include "platform/win/file_batch.h"
#include "platform/win/oledate.h"
#include "wabsync/engine/sync_settings.h"
#include "wabsync/frame/sync_frame.h"
#include "wabsync/vcard/vcard_folder.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kDataSource = "DARedavadu";

// Handed to the engine as a callback, so the connection is made when the engine calls it and not
// at program start. The caller owns the result and must expect null, which is returned after the
// first error was logged. An empty error list is checked because front() on it would be undefined.
std::unique_ptr<WTransaction> openAddressDatabase()
{
    auto connection = std::make_unique<WTransaction>();
    connection->SetDataSource(kDataSource);
    connection->SetUserID("dba");
    connection->SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!connection->Connect()) {
        const WDataErrorList& errors = connection->GetErrors();
        consolelog::LogMessage("SyncWAB::OpenDatabase - " + (errors.empty() ? std::string("connect failed")
                                                                              : errors.front().Message),
                               1);
        return nullptr;
    }
    return connection;
}

// Both failures, creating the key and writing the value, are logged and reported as false; the
// time written is local time as an OLE date text.
bool setSyncTime(const std::string& userName)
{
    const win::RegistryKey key = wabsync::runSettingsKey(win::Hive::LocalMachine, wabsync::kProductKey, userName);
    if (key.create() != win::RegStatus::Ok) {
        consolelog::LogMessage("SyncWAB::SetSyncTime - failed to open registry key: " + win::regLastError(), 1);
        return false;
    }
    if (key.setText(wabsync::kLastUploadValue, win::oleDateText(win::localOleDateNow())) != win::RegStatus::Ok) {
        consolelog::LogMessage("SyncWAB::SetSyncTime - failed to write registry key: " + win::regLastError(), 1);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // With manual reset the event stays set for the whole life of the process, so each return
    // below has to reset it.
    win::NamedEvent running;
    running.create(std::string(wabsync::kRunningEventName), win::NamedEvent::Reset::Manual, false);
    running.set();

    consolelog::LogInit("rur.wabsync");
    consolelog::LogMessage(std::string(83, '*') + "\r\n" + std::string(28, ' ') + "rur.wabsync starting\r\n", 3);
    const apptext::LogSink log = [](std::string_view text, int level) { consolelog::LogMessage(text, level); };

    // The cards of a batch stay open until they are on disk and named.
    win::allowManyOpenFiles();
    const std::string folder = wabsync::addressBookFolder();
    consolelog::LogMessage("rur.wabsync - address book folder: " + folder, 4);
    wabsync::VCardFolder book(folder);
    // Book, engine, runner and frame build on one another in this order; as locals they are
    // destroyed in reverse, so none outlives what it was given.
    wabsync::SyncWAB engine({&book, openAddressDatabase, log, wabsync::renamedStatusCaption, setSyncTime});
    wabsync::SyncRunner runner(engine, log);
    const bool console = isatty(STDOUT_FILENO) != 0;
    wabsync::SyncFrame frame(runner, log, [console](std::string_view line) {
        if (console)
            (void)!write(STDOUT_FILENO, line.data(), line.size());
    });

    if (!frame.OpenSharedObjects()) {
        consolelog::LogExit();
        running.reset();
        return -1;
    }
    // The frame starts from the status found in the block, so Idle is published only if something
    // else stood there.
    frame.SetSyncStatus(static_cast<std::int32_t>(wabsync::WabSyncStatus::Idle));
    // Needs the opened block and event, since a start argument is posted there as a command that
    // Run then picks up.
    frame.ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    frame.Run();
    frame.CloseSharedObjects();
    consolelog::LogExit();
    running.reset();
    return 0;
}

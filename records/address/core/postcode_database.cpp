// The post-code thread: the file test, the data source and a trial connection.
#include "records/address/core/postcode_database.h"

#include "base/startup/odbc_entries.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "records/address/core/database_location.h"

namespace addresscore {

// Checks on a worker thread whether the post-code database can be reached, and reports the answer
// as a bool. Start copies the constructor's settings into a State; run then waits, tests for the
// file, writes the data source to the registry and connects through it. That order matters because
// the connection is opened by the data source's name, not by a path. A missing file reports false
// before the registry is touched. Paths are joined by plain concatenation, so programDirectory
// must end in '/': "/app/" gives "/app/Database/Zipcity.DB".
std::vector<std::pair<std::string, std::string>> ZipcityDataSourceValues(const std::string& programDirectory,
                                                                         const std::string& password) {
    return {
        {"AutoStop", "Yes"},
        {"DatabaseFile", programDirectory + kZipcityDatabase},
        {"Debug", "No"},
        {"Description", "data source for rur.rorov"},
        {"DisableMultiRowFetch", "No"},
        {"Driver", programDirectory + "dbodbc6.dll"},
        {"Integrated", "No"},
        {"KeyInSQLStatistics", "Yes"},
        {"UID", "dba"},
        {"PWD", password},
        {"Start", programDirectory + "RTENG6.EXE"},
    };
}

// Holds copies of the settings, so run reads nothing from the owning object. Start's lambda leaves
// signals unset, yet run dereferences it first, so it has to be filled in before run begins.
struct PostCodeDatabaseCheck::State {
    std::string programDirectory;
    std::string password;
    ResultFunction onResult;
    std::chrono::milliseconds startDelay{0};
    std::shared_ptr<WorkerSignals> signals;
    WTransaction transaction;

    void run();
    void writeDataSource() const;
};

void PostCodeDatabaseCheck::State::writeDataSource() const {
    const std::string key = startup::dataSourceKey(kZipcityDataSource);
    // A key that cannot be written is passed over: the connection below tells what it cost.
    if (win::regCreateKey(win::Hive::LocalMachine, key) != win::RegStatus::Ok)
        return;
    for (const auto& [name, data] : ZipcityDataSourceValues(programDirectory, password))
        win::regSetValue(win::Hive::LocalMachine, key, name, win::RegValue::ofText(data));
    // Setting values leaves others under the key as they were, so translation entries left from an
    // earlier data source have to be deleted by name.
    for (const char* name : {"TranslationDLL", "TranslationName", "TranslationOption"})
        win::regDeleteValue(win::Hive::LocalMachine, key, name);
}

void PostCodeDatabaseCheck::State::run() {
    // A false return ends the run before the file test, the registry write and the report, so
    // onResult is not called then.
    if (!signals->SleepFor(startDelay))
        return;
    if (!win::pathExists(programDirectory + kZipcityDatabase)) {
        signals->Log("Contact::CheckLookupCity - zipcity missing, city name lookup disabled", 2);
        signals->Report([&] { onResult(false); });
        return;
    }
    writeDataSource();
    transaction.SetDataSource(kZipcityDataSource);
    transaction.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    const bool connected = transaction.Connect();
    if (connected)
        signals->Log("Contact::CheckLookupCity - connected zicity.db, city name lookup enabled", 4);
    else
        signals->Log("Contact::CheckLookupCity - database connection failed, city name looup disabled", 1);
    // The city lookup opens a connection of its own; this one only proved that it can.
    transaction.Disconnect();
    signals->Report([&] { onResult(connected); });
}

PostCodeDatabaseCheck::PostCodeDatabaseCheck(std::string programDirectory, std::string password,
                                             ResultFunction onResult, LogFunction log,
                                             std::chrono::milliseconds startDelay)
    : programDirectory_(std::move(programDirectory)),
      password_(std::move(password)),
      onResult_(std::move(onResult)),
      log_(std::move(log)),
      startDelay_(startDelay) {}

PostCodeDatabaseCheck::~PostCodeDatabaseCheck() { Stop(); }

bool PostCodeDatabaseCheck::Start() {
    // The lambda builds a new State from the members, which stay unchanged, so a later Start can
    // use the same settings.
    return StartWorkerRun(thread_, state_, log_, [this] {
        auto state = std::make_shared<State>();
        state->programDirectory = programDirectory_;
        state->password = password_;
        state->onResult = onResult_;
        state->startDelay = startDelay_;
        return state;
    });
}

bool PostCodeDatabaseCheck::Stop(std::chrono::milliseconds timeout) { return StopWorkerRun(thread_, state_, timeout); }

bool PostCodeDatabaseCheck::IsRunning() const { return thread_.IsRunning(); }

bool PostCodeDatabaseCheck::WaitFinished(std::chrono::milliseconds timeout) { return thread_.WaitFinished(timeout); }

}  // namespace addresscore

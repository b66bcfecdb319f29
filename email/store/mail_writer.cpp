// The two connections a mail is stored on.
#include "email/store/mail_writer.h"

#include "base/core/contact_services.h"
#include "base/journal/write_path.h"
#include "base/rights/next_id.h"
#include "platform/data/wtransaction.h"

namespace emailstore {

namespace {

// Implements MailWriter for two kinds of thread, so code that stores a mail need not know which
// connection it uses. ServicesWriter passes its calls on to ContactServices, while WorkerWriter
// owns a connection and a write path and runs the batch itself. MakeWorkerWriter hands out a
// WorkerWriter only after Connect() has succeeded. The services and the id marks are held by
// reference and must outlive the writer.
class ServicesWriter : public MailWriter {
public:
    explicit ServicesWriter(ContactServices& services) : services_(services) {}
    WTransaction* Connection() override { return services_.GetTransaction(); }
    unsigned NextId(const std::string& table, const std::string& column) override
    {
        return services_.GetNextId(table, column);
    }
    bool WriteBatch(const std::vector<std::string>& statements) override
    {
        return services_.UpdateDBBatch(statements);
    }
    std::optional<JournalRefusalCause> TakeJournalRefusal() override { return services_.TakeJournalRefusalCause(); }

private:
    ContactServices& services_;
};

class WorkerWriter : public MailWriter {
public:
    WorkerWriter(journal::SqlJournal& journal, int clientNumber, apprights::IdMarks& marks, journal::LogSink log,
                 std::function<void(bool)> activity)
        : clientNumber_(clientNumber), marks_(marks), log_(log), path_(connection_, journal, log, std::move(activity), "Email::UpdateDB")
    {
    }
    bool Connect(const std::string& databaseFile)
    {
        connection_.SetDatabaseFile(databaseFile);
        return connection_.Connect();
    }
    WTransaction* Connection() override { return &connection_; }
    unsigned NextId(const std::string& table, const std::string& column) override
    {
        // Statements that drawing an id needs go through path_ as well, so they take the same
        // route as those of a batch.
        return apprights::GetNextId(connection_, table, column, clientNumber_, log_, &marks_, 1,
                                    [this](const std::string& statement) { return path_.UpdateDB(statement); });
    }
    bool WriteBatch(const std::vector<std::string>& statements) override
    {
        if (!path_.BeginBatch())
            return false;
        for (const std::string& statement : statements) {
            if (!path_.UpdateDB(statement)) {
                // The first statement that fails takes back the ones before it, so the caller can
                // try the whole batch again.
                path_.RollbackBatch();
                return false;
            }
        }
        return path_.CommitBatch();
    }
    std::optional<JournalRefusalCause> TakeJournalRefusal() override
    {
        const auto failure = path_.takeJournalFailure();
        // Without a journal failure the cause lies elsewhere, and the caller gets nullopt.
        if (!failure)
            return std::nullopt;
        return JournalRefusalCause{failure->directory, failure->error, {}};
    }

private:
    WTransaction connection_;
    int clientNumber_;
    apprights::IdMarks& marks_;
    journal::LogSink log_;
    // Stays below connection_ and log_: members are built in the order of declaration, and the
    // constructor of path_ is given the connection.
    journal::WritePath path_;
};

}  // namespace

std::unique_ptr<MailWriter> MakeServicesWriter(ContactServices& services)
{
    return std::make_unique<ServicesWriter>(services);
}

std::unique_ptr<MailWriter> MakeWorkerWriter(const std::string& databaseFile, journal::SqlJournal& journal,
                                             int clientNumber, apprights::IdMarks& marks, journal::LogSink log,
                                             std::function<void(bool)> activity)
{
    auto writer = std::make_unique<WorkerWriter>(journal, clientNumber, marks, log, std::move(activity));
    // A writer that could not connect is destroyed here, so callers must test for null before use.
    if (!writer->Connect(databaseFile))
        return nullptr;
    return writer;
}

}  // namespace emailstore

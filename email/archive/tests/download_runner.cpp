// A program that runs one mail download as the main program does: it first repairs what a killed
// earlier run left in the journal, then downloads with the archive settings of the machine hive
// (below RUR_PROGRAM_DIR) into the address database and journal of the program folder given as its
// argument. Standard output gets one line per event, written at once ("begin", "retrieving N",
// "archived N", the run's summary as "summary TEXT" with the UI-text tags for texts and " | " for
// line breaks, "status N"); the debug log goes to standard error. Exit code 0 for status 2.
#include "base/journal/write_path.h"
#include "email/archive/email_download.h"
#include "email/archive/tests/download_receiver.h"
#include "email/store/tests/email_store_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void say(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Tells each new mail being retrieved and each new count of stored mails.
struct EventPrinter : emailtest::DownloadReceiver {
    int current = 0, archived = 0;
    void OnDownloadState(const emailarchive::DownloadState& state) override
    {
        if (state.current != current) {
            current = state.current;
            say("retrieving " + std::to_string(current));
        }
        if (state.archived != archived) {
            archived = state.archived;
            say("archived " + std::to_string(archived));
        }
        DownloadReceiver::OnDownloadState(state);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER/\n", argv[0]);
        return 2;
    }
    say("begin");
    const std::string program = argv[1];
    const std::string database = program + "Database/address.db";
    const journal::LogSink log = [](std::string_view text, int level) {
        std::fprintf(stderr, "%d %.*s\n", level, static_cast<int>(text.size()), text.data());
    };
    journal::SqlJournal sqlJournal(program + "Sync/", std::string(journal::kJournalPrefix), log);
    sqlJournal.setEnabled(true);
    journal::startJournalWriting(sqlJournal, database, log);

    WTransaction connection;
    connection.SetDatabaseFile(database);
    if (!connection.Connect()) {
        say("status -1");
        return 1;
    }
    emailtest::Services services(connection, sqlJournal);
    services.programDirectory = program;
    emailstore::EmailEnvironment environment;
    environment.services = &services;
    environment.openWorkerWriter = [&] {
        return emailstore::MakeWorkerWriter(database, sqlJournal, services.clientNumber, services.idMarks, log);
    };
    emailstore::Email::SetMainWindow(std::move(environment));

    emailarchive::DownloadHooks hooks;
    int status = emailarchive::kStatusUnknown;
    {
        emailarchive::EmailDownload download(services, hooks);
        EventPrinter printer;
        download.SetStatusWindow(&printer);
        if (download.Start(false))
            printer.waitEnded();
        download.SetStatusWindow(nullptr);
        download.Stop();
        status = download.GetStatus();
        for (const std::string& line : download.GetStatusLines())
            std::fprintf(stderr, "%s\n", line.c_str());
        std::string summary = emailarchive::ArchiveSummaryText(download.TakeArchiveReport(), {},
                                                               [](const std::string& tag) { return tag; });
        for (std::size_t at = summary.find("\r\n"); at != std::string::npos; at = summary.find("\r\n", at))
            summary.replace(at, 2, " | ");
        say("summary " + summary);
    }
    for (const std::string& line : services.log)
        std::fprintf(stderr, "%s\n", line.c_str());
    emailstore::Email::ResetProcessState();
    say("status " + std::to_string(status));
    return status == emailarchive::kStatusOk ? 0 : 1;
}

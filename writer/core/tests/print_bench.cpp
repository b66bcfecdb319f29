// Benchmark of a print of 10,000 records into the phone list: the export of the print data and
// rur.writer's merge and PDF output, each beside its floor (the same SELECT written as CSV by
// raw SQLite; Qt's PDF output of the same text without merging). Prints milliseconds, the best
// of three runs. Not a test: run by hand (build/test-bin/writer_print_bench).
#include "base/core/progress_window.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "tools/print/core/print_data_export.h"
#include "tools/print/core/print_templates.h"
#include "writer/core/print_data_reader.h"
#include "writer/core/report_pdf.h"
#include "writer/core/template_merge.h"
#include "writer/core/writer_run.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Fills a scratch SQLite database with address and person rows, then times each stage over files
// the earlier ones left behind. The export writes PrintData.CSV from the database, and the merge
// finds that path through the hand-over values. The floor without merging and the separate stages
// read the same CSV once more, so the order of the measurements in main can't be changed freely.
// SilentProgress satisfies the export's need for a progress window without showing anything or
// ever cancelling.
class SilentProgress : public ProgressWindow {
public:
    void SetCaptionText(const std::string&) override {}
    void SetInfoText(const std::string&) override {}
    void SetActionText(const std::string&) override {}
    void SetRange(std::int32_t, std::int32_t) override {}
    void SetPosition(std::int32_t) override {}
    bool IsCancelled() override { return false; }
    void Finish() override {}
};

// Keeps the smallest time, since other load on the machine can only add to a run: 12, 9 and 10 ms
// give 9. The work is done in full three times, so it must be repeatable and replace its results
// rather than add to them.
double bestOfThree(const std::function<void()>& work)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite may leave the message null, which must not reach %s.
        std::fprintf(stderr, "%s\n", message ? message : "?");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform when constructed. The 0 keeps
    // a value already set by the caller.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    writer::KeepFreedMemory();  // as the program does
    QGuiApplication application(argc, argv);
    testsupport::TempDir dir;
    const std::string database = dir.file("bench.db");
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    // The transaction opened here stays open over all the inserts; otherwise each would be
    // committed to disk on its own and the filling would take far longer.
    exec(db, "CREATE TABLE ADDRESS(ADDRESSID INTEGER PRIMARY KEY, COMPANYNAME TEXT);"
             "CREATE TABLE PERSON(PERSONID INTEGER PRIMARY KEY, ADDRESSID INTEGER, SURNAME TEXT, FIRSTNAME TEXT,"
             " PHONE1 TEXT, PHONE2 TEXT, MOBILE TEXT, FAX TEXT);"
             "BEGIN;");
    // Both tables share the number i, so each person has exactly one address. For i = 1 the
    // company is "Firma 1 Müller & Söhne" and the phone "030 100001"; the umlauts and the
    // ampersand make the merge handle more than plain ASCII.
    for (int i = 1; i <= 10000; ++i)
        exec(db, "INSERT INTO ADDRESS VALUES (" + std::to_string(i) + ", 'Firma " + std::to_string(i) + " Müller & Söhne');"
                 "INSERT INTO PERSON VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ", 'Name" +
                 std::to_string(i) + "', 'Vorname', '030 " + std::to_string(100000 + i) + "', '', '0171 " +
                 std::to_string(i) + "', '030 9" + std::to_string(i) + "');");
    // The export reads through a connection of its own, which sees none of these rows until they
    // are committed.
    exec(db, "COMMIT;");
    const std::string templates = std::string(RUR_SOURCE_DIR) + "writer/templates/english/";
    // The ORDER BY is appended as text, so PhoneList.sql must end without an ordering or a
    // semicolon of its own.
    const std::string sql = *win::readWholeFile(templates + "PhoneList.sql") + " ORDER BY address.companyname";
    const std::string csv = dir.file("PrintData.CSV");

    WTransaction connection;
    connection.SetDatabaseFile(database);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    connection.Connect();
    SilentProgress progress;
    std::uint32_t rows = 0;
    const double exportMs = bestOfThree([&] {
        rows = printcore::ExportPrintData(connection, sql, csv, &progress, {}, printcore::ExportOptions{";", {}});
    });
    // Preparing the statement and writing the file are timed too, so that the floor covers the
    // whole way from SQL to a CSV on disk.
    const double rawCsvMs = bestOfThree([&] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string out;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c)
            out += std::string(c ? ";" : "") + sqlite3_column_name(statement, c);
        out += "\r\n";
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // A NULL column comes back as a null pointer and is written as an empty quoted
                // value. The text is copied at once because the next step invalidates it.
                const auto* text = sqlite3_column_text(statement, c);
                out += std::string(c ? ";\"" : "\"") + (text ? reinterpret_cast<const char*>(text) : "") + "\"";
            }
            out += "\r\n";
        }
        sqlite3_finalize(statement);
        // A separate name, so that PrintData.CSV stays as the export wrote it for the merge.
        win::writeFileAtomically(dir.file("raw.csv"), out);
    });

    std::map<std::string, std::string> values{{"crptTargetFileName", dir.file("WordReport0.pdf")},
                                              {"crptSourceFileName", csv}};
    writer::HandOverAccess handOver;
    // The hand-over lives in this map instead of the registry. A name that was never set reads as
    // an empty string.
    handOver.read = [&](const std::string& name) { return values[name]; };
    handOver.write = [&](const std::string& name, const std::string& value) { values[name] = value; };
    std::string reason;
    const double mergeMs = bestOfThree([&] {
        // A run that finds its target name taken writes under the next free number and hands that
        // name back into values. A failure is only reported; its time still counts.
        if (writer::RunWriter({"/n", "/tx", templates + "PhoneList.htm"}, handOver, reason) != 0)
            std::fprintf(stderr, "rur.writer failed: %s\n", reason.c_str());
    });
    const std::string text = *win::readWholeFile(csv);
    const double plainPdfMs = bestOfThree([&] {
        QTextDocument document;
        document.setPlainText(QString::fromStdString(text));
        QPdfWriter pdf(QString::fromStdString(dir.file("plain.pdf")));
        document.print(&pdf);
    });
    // The stages of the whole merged document laid out by the rich-text engine (as templates
    // other than lists and letters are): reading the print data and merging (the program's
    // own work), Qt's reading of the merged HTML, and its layout and PDF output.
    writer::PrintData parsed;
    std::string merged;
    const std::string html = *win::readWholeFile(templates + "PhoneList.htm");
    const double parseMergeMs = bestOfThree([&] {
        // Emptied first so that every run parses into a fresh object. Data that fails to parse is
        // not merged.
        parsed = {};
        if (!writer::ParsePrintData(text, ";", parsed, reason) || !writer::MergeTemplate(html, parsed, merged, reason))
            std::fprintf(stderr, "merge failed: %s\n", reason.c_str());
    });
    // Timed by hand because one run yields two figures. Each minimum is kept on its own: runs of
    // 40 + 90 and 50 + 80 ms print 40 and 80, a sum that no single run reached.
    double setHtmlMs = 1e18, layoutPdfMs = 1e18;
    for (int i = 0; i < 3; ++i) {
        QTextDocument document;
        const auto start = std::chrono::steady_clock::now();
        document.setHtml(QString::fromStdString(merged));
        const auto read = std::chrono::steady_clock::now();
        QPdfWriter pdf(QString::fromStdString(dir.file("stages.pdf")));
        document.print(&pdf);
        const auto end = std::chrono::steady_clock::now();
        setHtmlMs = std::min(setHtmlMs, std::chrono::duration<double, std::milli>(read - start).count());
        layoutPdfMs = std::min(layoutPdfMs, std::chrono::duration<double, std::milli>(end - read).count());
    }
    std::printf("stages: print data and merge %.0f ms, Qt reads the HTML %.0f ms, layout and PDF %.0f ms\n",
                parseMergeMs, setHtmlMs, layoutPdfMs);
    // The size is that of the name first handed over, whatever name a later run wrote back, and 0
    // if there is no such file.
    std::printf("records %u\nexport %.0f ms (floor: raw SQLite CSV %.0f ms)\nmerge and PDF %.0f ms (floor: Qt PDF of the "
                "plain text %.0f ms)\nPDF size %llu bytes\n",
                rows, exportMs, rawCsvMs, mergeMs, plainPdfMs,
                static_cast<unsigned long long>(win::fileSize(dir.file("WordReport0.pdf")).value_or(0)));
    sqlite3_close(db);
    return 0;
}

// The run of rur.writer.
#include "writer/core/writer_run.h"

#include "base/text/list_separator.h"
#include "platform/win/file_read.h"
#include "platform/win/registry.h"
#include "writer/core/letter_pdf.h"
#include "writer/core/list_pdf.h"
#include "writer/core/print_data_reader.h"
#include "writer/core/report_pdf.h"
#include "writer/core/template_merge.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

namespace writer {

namespace {

constexpr const char* kHandOverKey = "Software\\VB and VBA Program Settings\\rur\\rur.rorov";

// The document template is the last argument, after "/n" and "/t<macro template>".
std::string templateArgument(const std::vector<std::string>& args)
{
    // A path may itself begin with "/t" ("/tmp/..."), so only the position counts.
    if (args.size() < 2 || args.back() == "/n")
        return {};
    return args.back();
}

// Merges the data into the template and writes the report: a list row by row, letters and
// other documents repeated per record each from a new page, both reading the print data in a
// stream; any other template as one merged document of all records. A fault of the template
// comes back with the template's path before its reason. The name the report got (the one
// handed over, or the next free number after it) goes to `written`.
bool WriteReport(const std::string& templatePath, const std::string& html, PrintDataReader& reader,
                 const std::vector<std::string>& first, const std::string& path, const WriteProgress& progress,
                 std::string& reason, std::string& written)
{
    const auto mergeFault = [&] {
        reason = templatePath + ": " + reason;
        return false;
    };
    ListTemplate list;
    DocumentTemplate documents;
    if (SplitList(html, reader.columns(), list, reason)) {
        MergedRecords rows(reader, list.row);
        switch (WriteListPdf(MergeListParts(list, first), rows, path, progress, reason, &written)) {
        case ListOutcome::Written: return true;
        case ListOutcome::Failed: return false;
        case ListOutcome::NotAList: break;
        }
    } else if (!reason.empty()) {
        return mergeFault();
    } else if (SplitDocuments(html, reader.columns(), documents, reason)) {
        MergedRecords bodies(reader, documents.body);
        return WriteDocumentsPdf(documents.head.Fill(first), bodies, documents.tail.Fill(first), path, progress,
                                 reason, &written);
    } else if (!reason.empty()) {
        return mergeFault();
    }
    PrintData data;
    if (!reader.Rewind(reason) || !ReadAllRecords(reader, data, reason))
        return false;
    std::string document;
    if (!MergeTemplate(html, data, document, reason, progress.merged))
        return mergeFault();
    progress.Writing();
    return WriteReportPdf(document, path, reason, &written);
}

// A stage's record numbers handed to the main program about a hundred times per stage: each
// write is a registry transaction, and the main program looks once a second.
class RecordNumbers {
public:
    RecordNumbers(const HandOverAccess& handOver, const char* name, std::size_t expected)
        : handOver_(&handOver), name_(name),
          step_(expected == 0 ? kUnknownStep : std::max<std::size_t>(1, expected / 100))
    {
    }

    void Tell(std::size_t record)
    {
        if (record % step_ == 0)
            write(record);
    }
    // The last number, when it was not told yet.
    void Finish(std::size_t record)
    {
        if (record != told_)
            write(record);
    }

private:
    static constexpr std::size_t kUnknownStep = 1000;  // when the number of records is not known

    void write(std::size_t record)
    {
        handOver_->write(name_, std::to_string(record));
        told_ = record;
    }

    const HandOverAccess* handOver_;
    const char* name_;
    std::size_t step_;
    std::size_t told_ = 0;
};

}  // namespace

void KeepFreedMemory()
{
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

HandOverAccess RegistryHandOver()
{
    HandOverAccess access;
    access.read = [](const std::string& name) {
        return win::RegistryKey(win::Hive::CurrentUser, kHandOverKey).text(name).value_or("");
    };
    access.write = [](const std::string& name, const std::string& value) {
        const win::RegistryKey key(win::Hive::CurrentUser, kHandOverKey);
        key.create();
        key.setText(name, value);
    };
    return access;
}

int RunWriter(const std::vector<std::string>& args, const HandOverAccess& handOver, std::string& reason)
{
    handOver.write("crptProgress", "0");
    handOver.write("crptRecordNum", "0");
    handOver.write("crptRecordWritten", "0");
    const std::string templatePath = templateArgument(args);
    if (templatePath.empty()) {
        reason = "no document template given";
        return 1;
    }
    const std::string reportPath = handOver.read("crptTargetFileName");
    const std::string dataPath = handOver.read("crptSourceFileName");
    if (reportPath.empty() || dataPath.empty()) {
        reason = "the report or the print-data file is not named";
        return 1;
    }
    const win::FileRead html = win::readRegularFile(templatePath, win::kDocumentTemplateFile);
    if (!html.ok()) {
        reason = "the document template " + templatePath + " " + win::readProblemText(html);
        return 1;
    }
    PrintDataReader reader;
    std::vector<std::string> first;
    if (!reader.OpenFile(dataPath, apptext::GetListSeparator(), reason) ||
        reader.Read(first, reason) != PrintDataReader::Next::Record)
        return 1;

    handOver.write("crptProgress", "1");
    // Stage 1 counts the records read through and merged, stage 2 those written onto the pages.
    // The number of records is known once they were read through; until then the count the
    // main program handed over serves.
    const long handed = std::strtol(handOver.read("crptRecordCount").c_str(), nullptr, 10);
    RecordNumbers merged(handOver, "crptRecordNum", static_cast<std::size_t>(std::max(handed, 0L)));
    RecordNumbers written(handOver, "crptRecordWritten", 0);
    WriteProgress progress;
    progress.merged = [&](std::size_t record) { merged.Tell(record); };
    progress.writing = [&] {
        merged.Finish(reader.recordsRead());
        written = RecordNumbers(handOver, "crptRecordWritten", reader.recordsRead());
        handOver.write("crptProgress", "2");
    };
    progress.written = [&](std::size_t record) { written.Tell(record); };
    std::string writtenAs;
    if (!WriteReport(templatePath, html.content, reader, first, reportPath, progress, reason, writtenAs))
        return 1;
    written.Finish(reader.recordsRead());
    // The name handed over may have been taken meanwhile by another program's report: the
    // report went to the next free number, which the main program opens.
    if (writtenAs != reportPath)
        handOver.write("crptTargetFileName", writtenAs);
    handOver.write("crptProgress", "3");
    return 0;
}

}  // namespace writer

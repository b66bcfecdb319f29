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
// other documents repeated per record each from a new page, any other template as one merged
// document. `laying` is called between the merge and the layout. A fault of the template
// comes back with the template's path before its reason.
bool WriteReport(const std::string& templatePath, const std::string& html, const PrintData& data,
                 const std::string& path, const std::function<void(std::size_t)>& merged,
                 const std::function<void()>& laying, std::string& reason)
{
    const auto mergeFault = [&] {
        reason = templatePath + ": " + reason;
        return false;
    };
    MergedList list;
    bool told = false;  // the records and the layout stage are told once
    if (MergeList(html, data, list, reason, merged)) {
        laying();
        told = true;
        switch (WriteListPdf(list, path, reason)) {
        case ListOutcome::Written: return true;
        case ListOutcome::Failed: return false;
        case ListOutcome::NotAList: break;
        }
    } else if (!reason.empty()) {
        return mergeFault();
    } else {
        MergedDocuments documents;
        if (MergeDocuments(html, data, documents, reason, merged)) {
            laying();
            return WriteDocumentsPdf(documents, path, reason);
        }
        if (!reason.empty()) {
            return mergeFault();
        }
    }
    std::string document;
    if (!MergeTemplate(html, data, document, reason, told ? std::function<void(std::size_t)>() : merged)) {
        return mergeFault();
    }
    if (!told)
        laying();
    return WriteReportPdf(document, path, reason);
}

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
    const win::FileRead text = win::readRegularFile(dataPath);
    if (!text.ok()) {
        reason = "the print data " + dataPath + " " + win::readProblemText(text);
        return 1;
    }
    PrintData data;
    if (!ParsePrintData(text.content, apptext::GetListSeparator(), data, reason)) {
        reason = dataPath + ": " + reason;
        return 1;
    }

    handOver.write("crptProgress", "1");
    // The record number goes out about a hundred times per run: each write is a registry
    // transaction, and the main program looks once a second.
    const std::size_t step = std::max<std::size_t>(1, data.records.size() / 100);
    const auto merged = [&](std::size_t record) {
        if (record % step == 0 || record == data.records.size())
            handOver.write("crptRecordNum", std::to_string(record));
    };
    if (!WriteReport(templatePath, html.content, data, reportPath, merged, [&] { handOver.write("crptProgress", "2"); },
                     reason))
        return 1;
    handOver.write("crptProgress", "3");
    return 0;
}

}  // namespace writer

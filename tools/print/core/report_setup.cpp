// Registration of the document-merge program and the version adjustment of the templates.
#include "tools/print/core/report_setup.h"

#include "platform/win/registry.h"
#include "tools/print/core/word_print.h"

#include <cstdio>
#include <strings.h>

namespace printcore {

namespace {

// Registers the merge program and its version where nothing is registered, and fits the shipped
// template files to the version found. The two steps meet in the registry: the adjustment reads
// the same version value that the registration fills. The file steps then choose between the
// plain, WORD97 and WORD2002 variants, ignoring the results of single deletions and renames.
constexpr const char* kDocumentPairs[] = {"english/PhoneList", "english/~Geburtstagsliste", "german/Telefonliste",
                                          "german/~Geburtstagsliste", "german/InternetListe"};
constexpr const char* kLanguages[] = {"english", "german"};

void remove(const std::string& path)
{
    std::remove(path.c_str());  // a missing file is no failure here
}

void rename(const std::string& from, const std::string& to)
{
    std::rename(from.c_str(), to.c_str());
}

void removeOlderDocuments(const std::string& folder)
{
    // Each entry already carries its language folder, because the two languages do not ship the
    // same documents.
    for (const char* pair : kDocumentPairs)
        remove(folder + pair + ".WORD97.htm");
}

void useNewerMacroTemplates(const std::string& folder)
{
    for (const char* language : kLanguages) {
        const std::string base = folder + language + "/rur.rorov.Normal";
        remove(base + ".dot");
        rename(base + ".WORD2002.dot", base + ".dot");
    }
    removeOlderDocuments(folder);
}

}  // namespace

bool RegisterReportProgram(const std::string& programDirectory)
{
    bool ok = true;
    const win::RegistryKey command(win::Hive::LocalMachine, kProgramCommandKey);
    // A missing command and an empty one are treated alike. The directory must end in a slash,
    // since the file name is appended directly: "/opt/rur/" gives "/opt/rur/rur.writer" in quotes,
    // then /n.
    if (command.text("").value_or("").empty())
        ok = command.create() == win::RegStatus::Ok &&
             command.setText("", "\"" + programDirectory + kProgramFileName + "\" /n") == win::RegStatus::Ok;
    const win::RegistryKey version(win::Hive::LocalMachine, kVersionKey);
    // The old ok stands last, so the version is still written after the command failed, and that
    // failure is still returned.
    if (version.text("").value_or("").empty())
        ok = version.create() == win::RegStatus::Ok && version.setText("", kRegisteredVersion) == win::RegStatus::Ok && ok;
    return ok;
}

void AdjustTemplatesToVersion(const std::string& programDirectory, const PrintUi& ui)
{
    const win::RegistryKey key(win::Hive::LocalMachine, kVersionKey);
    // A missing key and a missing value both end in the message below, with the template files
    // left untouched.
    const auto version = key.exists() ? key.text("") : std::nullopt;
    if (!version) {
        ui.Log("Contact::PrintWordAdjustVersion - no WORD detected", kLogTrace);
        ui.Message(ui.Text("contact_noword"));
        return;
    }
    const std::string folder = programDirectory + "PrintTemplates/";
    // Case is ignored, so "word.application.8" also selects the first branch.
    const auto is = [&](const char* name) { return strcasecmp(version->c_str(), name) == 0; };
    if (is("Word.Application.8")) {
        ui.Log("Contact::PrintWordAdjustVersion - WORD97 detected", kLogTrace);
        for (const char* pair : kDocumentPairs) {
            remove(folder + pair + ".htm");
            rename(folder + pair + ".WORD97.htm", folder + pair + ".htm");
        }
        for (const char* language : kLanguages)
            remove(folder + language + "/rur.rorov.Normal.WORD2002.dot");
    } else if (is("Word.Application.9")) {
        ui.Log("Contact::PrintWordAdjustVersion - WORD2000 detected", kLogTrace);
        // This version uses the plain documents and the plain macro template, so both kinds of
        // variant are dropped.
        removeOlderDocuments(folder);
        for (const char* language : kLanguages)
            remove(folder + language + "/rur.rorov.Normal.WORD2002.dot");
    } else if (is("Word.Application.10") || is("Word.Application.11")) {
        ui.Log(is("Word.Application.10") ? "Contact::PrintWordAdjustVersion - WORD2002 detected"
                                         : "Contact::PrintWordAdjustVersion - WORD2003 detected",
               kLogTrace);
        useNewerMacroTemplates(folder);
    } else {
        ui.Log("Contact::PrintWordAdjustVersion - unknown WORD detected", kLogTrace);
        ui.Message(ui.Text("contact_unknownword"));
        // An unknown version gets the user message and is then handled like versions 10 and 11.
        useNewerMacroTemplates(folder);
    }
}

}  // namespace printcore

// The form printer's installation and its template table.
#include "printforms/start/form_templates.h"

#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_paths.h"
#include "printforms/core/form_registry.h"

namespace formstart {

namespace {

// The levels reach the log callback as plain numbers; a missing installation, for example, arrives
// there with level 2.
constexpr int kLogError = 1;
constexpr int kLogWarning = 2;

// Reads from the [GUI] section and cuts to kMaxTemplateValue. A form name of 1500 characters is
// stored with 1022, and Find compares with that cut name.
std::string templateValue(const formcore::FormIni& ini, std::string_view key, std::string_view fallback)
{
    std::string value = ini.Text("GUI", key, fallback);
    if (value.size() > kMaxTemplateValue)
        value.resize(kMaxTemplateValue);
    return value;
}

// "/opt/rur form" and "/opt/rur form/" both end in one slash. An empty folder would become "/", so
// callers test for that first.
std::string withSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

std::string FormPrinterFolder(const FormLogLine& log)
{
    const win::RegistryKey key(win::Hive::LocalMachine, formcore::kFormRegistryKey);
    // A missing value and an empty one both end as an empty folder, so callers need a single test.
    std::string folder = key.text(formcore::kAppPathValue).value_or("");
    if (folder.empty() && log)
        log("Contact::GetPrintForm_AppPath - rur.form not installed", kLogWarning);
    return folder;
}

std::string FormPrinterProgram(const std::string& folder)
{
    return withSlash(folder) + formcore::kFormProgramName;
}

// With an empty name the result is the sub-folder itself with its closing slash, which Scan uses
// as a prefix for file names.
std::string InstallationFile(const std::string& folder, const std::string& subFolder, const std::string& name)
{
    return withSlash(folder) + subFolder + "/" + name;
}

FormTemplateTable::ScanResult FormTemplateTable::Scan(const std::string& folder, const std::string& descriptionKey,
                                                      const FormLogLine& log)
{
    if (folder.empty())
        return ScanResult::NotInstalled;
    const std::string templates = InstallationFile(folder, "templates", "");
    const std::vector<std::string> files = win::listMatchingFiles(templates, "*.ini");
    if (files.empty()) {
        if (log)
            log("Contact::PrintForm_ScanTemplates - no template files, rur.form installation corrupted", kLogError);
        return ScanResult::NoTemplateFiles;
    }
    // Cleared only after files were found, so both early returns keep the old entries. From here
    // on, pointers that Find gave out are no longer valid.
    templates_.clear();
    for (const std::string& file : files) {
        // The limit counts stored entries, not files: a file skipped for its missing form name
        // takes no place.
        if (templates_.size() >= kMaxTemplates)
            break;
        const formcore::FormIni ini = formcore::FormIni::Load(templates + file);
        PrintFormTemplate entry;
        entry.formName = templateValue(ini, "FormName", "");
        if (entry.formName.empty())
            continue;
        // A description key of no name would read some other key; it reads nothing.
        entry.description = descriptionKey.empty() ? std::string() : templateValue(ini, descriptionKey, "");
        entry.iniPath = templates + file;
        // The picture stays inside the images folder; a name that leaves it shows the default.
        const std::string images = InstallationFile(folder, "images", "");
        // A name like "../templates/a.INI" gives no path here and falls back to the default
        // picture.
        entry.buttonPath = formcore::FileInFolder(images, templateValue(ini, "Button", kDefaultButtonPicture))
                               .value_or(images + kDefaultButtonPicture);
        templates_.push_back(std::move(entry));
    }
    return ScanResult::Scanned;
}

// Searches in table order, so of two templates with the same name the one whose file sorts first
// wins. The pointer holds until the next Scan.
const PrintFormTemplate* FormTemplateTable::Find(const std::string& name, const FormLogLine& log) const
{
    for (const PrintFormTemplate& entry : templates_)
        if (entry.formName == name)
            return &entry;
    // The callback may be empty, and calling an empty std::function throws.
    if (log)
        log("Contact::GetPrintForm_Template - template not found: " + name, kLogWarning);
    return nullptr;
}

// Copies in table order; names that occur twice stay twice.
std::vector<std::string> FormTemplateTable::Names() const
{
    std::vector<std::string> names;
    names.reserve(templates_.size());
    for (const PrintFormTemplate& entry : templates_)
        names.push_back(entry.formName);
    return names;
}

}  // namespace formstart

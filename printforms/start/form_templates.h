// The main program's view of the form printer rur.form: its installation folder (AppPath in the
// form printer's registry key) and the table of its form templates with their names,
// descriptions, files and button pictures, which the print-form menus and buttons offer.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace formstart {

using FormLogLine = std::function<void(std::string_view text, int level)>;

inline constexpr std::size_t kMaxTemplates = 100;
// A template value holds at most this many characters; the rest is cut off.
inline constexpr std::size_t kMaxTemplateValue = 1022;
inline constexpr const char* kDefaultButtonPicture = "rur.form.button.bmp";
// The form a page's print-form button prints with until the user chooses another.
inline constexpr const char* kDefaultFormName = "Rozavez Paketmarke";

struct PrintFormTemplate {
    std::string formName;     // [GUI] FormName
    std::string description;  // [GUI] <the language's description key>, may be empty
    std::string iniPath;      // the template file
    std::string buttonPath;   // the button picture in the images folder
};

// The form printer's installation folder without closing '/'; empty (with a log line) when it
// is not installed.
std::string FormPrinterFolder(const FormLogLine& log);
// The program file in the installation folder.
std::string FormPrinterProgram(const std::string& folder);
// A file of a sub-folder ("templates", "images") of the installation folder.
std::string InstallationFile(const std::string& folder, const std::string& subFolder, const std::string& name);

class FormTemplateTable {
public:
    enum class ScanResult { NotInstalled, NoTemplateFiles, Scanned };

    // Reads the templates of `folder`'s templates folder ("*.ini", sorted by name) into the
    // table, at most kMaxTemplates of them; files without a form name are left out.
    // `descriptionKey` names the [GUI] key of the description in the current language.
    // Without template files the table stays as it was.
    ScanResult Scan(const std::string& folder, const std::string& descriptionKey, const FormLogLine& log);

    // The first template whose form name is `name` exactly (case counts); null and a log line
    // when there is none.
    const PrintFormTemplate* Find(const std::string& name, const FormLogLine& log) const;

    const std::vector<PrintFormTemplate>& Templates() const { return templates_; }
    std::vector<std::string> Names() const;
    bool Empty() const { return templates_.empty(); }

private:
    std::vector<PrintFormTemplate> templates_;
};

}  // namespace formstart

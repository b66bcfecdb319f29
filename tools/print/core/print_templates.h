// Document templates: HTML files ("*.htm") in the template folder below the program directory,
// each with an optional ".sql" companion holding the SELECT of its print data. Names, the menu
// list, the statement of a template and the default template of a page.
#pragma once

#include "platform/win/registry.h"

#include <optional>
#include <string>
#include <vector>

namespace printcore {

inline constexpr const char* kTemplateExtension = ".htm";
inline constexpr const char* kTemplatePattern = "*.htm";

// The template folder: the program directory (ending in '/') and the folder's name from the UI
// text "contact_printtemplates", without a trailing '/'.
std::string TemplateFolder(const std::string& programDirectory, const std::string& folderName);
// The template file of a base name, and the companion statement file of a template file.
std::string TemplatePath(const std::string& folder, const std::string& name);
std::string StatementPath(const std::string& templatePath);

// The menu texts of the folder's templates, sorted by name without regard to case: names of
// at least five characters that do not begin with "~", without their last four characters.
std::vector<std::string> TemplateMenuNames(const std::vector<std::string>& fileNames);
// The key letter of a menu text: the letter after its single "&", in lower case; 0 when it has none.
char MenuKeyLetter(const std::string& menuText);
// The menu lines of the template names, each with a key letter that no other line of the menu
// has: the first letter of its name not yet taken, marked with "&" ("T&elefonliste" beside
// "&Tagesberichte"); a name whose letters are all taken gets none. An "&" of a name is doubled, so
// it shows as written. `taken` holds the key letters of the menu's other lines.
std::vector<std::string> TemplateMenuTexts(const std::vector<std::string>& names, std::string taken);
// The template name a menu line shows: its key mark taken out, a doubled "&" single again.
std::string TemplateNameOfMenuText(const std::string& menuText);
// The template files of the folder (names only); empty when there are none.
std::vector<std::string> ListTemplateFiles(const std::string& folder);

// The statement of a template: the companion's bytes up to the first zero byte; empty when the
// file is missing, unreadable or empty.
std::string ReadTemplateStatement(const std::string& templatePath);

// A page's default template: the value from the settings key, else from the product key;
// empty when neither holds a name.
std::string DefaultTemplateName(win::Hive root, const std::string& settingsKey, const std::string& productKey,
                                const std::string& valueName);

// The templates an installation prints with until somebody names others: each print's registry
// value and the shipped template it names, in English and, where the name differs, in German.
// Each language's folder holds the template of its name.
struct DefaultTemplate {
    const char* valueName;
    const char* name;
    const char* germanName = nullptr;  // none: the same as in English
};
inline constexpr DefaultTemplate kDefaultTemplates[] = {
    {"AddressDefaultPrintTemplate", "Address", "Adresse"},
    {"PersonDefaultPrintTemplate", "~Person"},
    {"ReportDefaultPrintTemplate", "~Kontaktbericht"},
    {"NextActionDefaultPrintTemplate", "~Wiedervorlagen"},
    {"BirthdateDefaultPrintTemplate", "~Geburtstagsliste"},
    {"ReportDailyDefaultPrintTemplate", "~Tagesbericht"},
    {"EmailDefaultPrintTemplate", "~EMail"},
};

// Writes into the key the shipped template of the language (7 German, otherwise English) for
// each value that is missing, empty or names the other language's shipped template, which the
// language's folder does not hold; other names stay. False when a value could not be written.
bool WriteMissingDefaultTemplates(const win::RegistryKey& key, int primaryLanguage);

}  // namespace printcore

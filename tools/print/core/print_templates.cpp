// Template folder, names and statements.
#include "tools/print/core/print_templates.h"

#include "platform/win/files.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace printcore {

// Turns template names into paths, menu lines and statements, and keeps the registry's default
// template names. For a menu, the folder's files are listed, sorted and cut to names, then marked
// with key letters; a chosen line is turned back into its name by undoing the marking. That name
// leads to the template file and from there to its companion statement. Default names are read
// from two keys in turn, and missing ones can be filled in for a language.
std::string TemplateFolder(const std::string& programDirectory, const std::string& folderName)
{
    std::string folder = programDirectory + folderName;
    // The size check keeps a folder that is only "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string TemplatePath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + kTemplateExtension;
}

std::string StatementPath(const std::string& templatePath)
{
    const std::size_t dot = templatePath.rfind('.');
    const std::size_t slash = templatePath.rfind('/');
    // A dot before the last slash belongs to a folder name: "/a.b/list" becomes "/a.b/list.sql",
    // not "/a.sql".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return templatePath + ".sql";
    return templatePath.substr(0, dot) + ".sql";
}

std::vector<std::string> TemplateMenuNames(const std::vector<std::string>& fileNames)
{
    std::vector<std::string> sorted = fileNames;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        const int order = strcasecmp(a.c_str(), b.c_str());
        // Names equal but for case are ordered by their bytes, so the menu order does not depend
        // on the order of the input.
        return order != 0 ? order < 0 : a < b;
    });
    std::vector<std::string> names;
    // Five characters leave at least one before the four cut off: "a.htm" gives "a".
    for (const std::string& file : sorted)
        if (file.size() >= 5 && file.front() != '~')
            names.push_back(file.substr(0, file.size() - 4));
    return names;
}

char MenuKeyLetter(const std::string& menuText)
{
    // Stops one short of the end, so a final "&" with no letter after it is ignored.
    for (std::size_t i = 0; i + 1 < menuText.size(); ++i) {
        if (menuText[i] != '&')
            continue;
        if (menuText[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(menuText[i + 1])));
        ++i;  // a doubled "&" shows one and marks nothing
    }
    return 0;
}

std::vector<std::string> TemplateMenuTexts(const std::vector<std::string>& names, std::string taken)
{
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::string text;
        bool marked = false;
        for (const char c : name) {
            const auto letter = static_cast<unsigned char>(c);
            const char lower = static_cast<char>(std::tolower(letter));
            // Only ASCII letters and digits qualify, since a mark inside a multi-byte character
            // would split it. The search is for the lower-case form, so `taken` must come in lower
            // case. With "t" taken, "Telefonliste" becomes "T&elefonliste" and "e" is taken for
            // the names after it.
            if (!marked && letter < 0x80 && std::isalnum(letter) && taken.find(lower) == std::string::npos) {
                text += '&';
                taken += lower;
                marked = true;
            }
            text += c;
            if (c == '&')
                text += '&';
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

std::string TemplateNameOfMenuText(const std::string& menuText)
{
    std::string name;
    for (std::size_t i = 0; i < menuText.size(); ++i) {
        // Skips one "&" and keeps what follows: "T&elefonliste" gives "Telefonliste" and "A && B"
        // gives "A & B". A lone "&" at the end is dropped.
        if (menuText[i] == '&' && ++i == menuText.size())
            break;
        name += menuText[i];
    }
    return name;
}

std::vector<std::string> ListTemplateFiles(const std::string& folder)
{
    return win::listMatchingFiles(folder, kTemplatePattern);
}

std::string ReadTemplateStatement(const std::string& templatePath)
{
    std::string text = win::readWholeFile(StatementPath(templatePath)).value_or("");
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

std::string DefaultTemplateName(win::Hive root, const std::string& settingsKey, const std::string& productKey,
                                const std::string& valueName)
{
    std::string name = win::RegistryKey(root, settingsKey).text(valueName).value_or("");
    if (name.empty())
        name = win::RegistryKey(root, productKey).text(valueName).value_or("");
    return name;
}

bool WriteMissingDefaultTemplates(const win::RegistryKey& key, int primaryLanguage)
{
    const bool german = primaryLanguage == 7;
    bool ok = true;
    for (const DefaultTemplate& entry : kDefaultTemplates) {
        // Without a German name both languages use the same one; `other` then equals `wanted` and
        // an existing value is not rewritten.
        const char* germanName = entry.germanName ? entry.germanName : entry.name;
        const std::string wanted = german ? germanName : entry.name;
        const std::string other = german ? entry.name : germanName;
        const std::string value = key.text(entry.valueName).value_or("");
        // In German, "Address" is replaced by "Adresse", while a name the user chose stays. The
        // write stands before "&& ok", so one failure does not keep later entries from being
        // written.
        if (value.empty() || (value == other && other != wanted))
            ok = key.setText(entry.valueName, wanted) == win::RegStatus::Ok && ok;
    }
    return ok;
}

}  // namespace printcore

// Templates of the pages and their restrictions.
#include "tools/print/core/page_print.h"

#include "platform/win/files.h"
#include "tools/print/core/print_templates.h"

namespace printcore {

// Finds a page's template and fits its statement to what is printed. The default route looks up a
// name in the registry and then joins the route by name, which checks the file first and reads its
// companion statement second. Both fill the caller's LoadedTemplate, whose path is set even when
// the load is then refused. The restriction functions return text to be appended to a statement.
bool LoadTemplate(const PrintServices& services, const std::string& name, const std::string& function,
                  bool needsStatement, LoadedTemplate& loaded, const char* missingStatementTag)
{
    const PrintUi& ui = services.ui;
    const std::string folder = TemplateFolder(services.programDirectory, services.templateFolder);
    loaded.path = TemplatePath(folder, name);
    if (!win::pathExists(loaded.path)) {
        ui.Log(function + " - template does not exist.", kLogError);
        ui.Message(ui.Text("contact_epd_notemplate") + " " + loaded.path);
        return false;
    }
    loaded.sql = ReadTemplateStatement(loaded.path);
    // A missing, an unreadable and an empty companion file all arrive here as empty text and are
    // treated alike.
    if (loaded.sql.empty()) {
        if (needsStatement) {
            if (missingStatementTag) {
                ui.Message(ui.Text(missingStatementTag));
                ui.Log(function + " - failed to read SQL file", kLogWarning);
            } else {
                ui.Message(ui.Text("contact_epd_sqlfilemissing") + StatementPath(loaded.path));
            }
            return false;
        }
        loaded.sql = ui.Text("search_sql");
    }
    return true;
}

bool LoadDefaultTemplate(const PrintServices& services, win::Hive root, const std::string& settingsKey,
                         const std::string& productKey, const std::string& valueName, const std::string& noTemplateTag,
                         const std::string& function, bool needsStatement, LoadedTemplate& loaded,
                         const char* missingStatementTag)
{
    const std::string name = DefaultTemplateName(root, settingsKey, productKey, valueName);
    if (name.empty()) {
        services.ui.Message(services.ui.Text(noTemplateTag));
        return false;
    }
    return LoadTemplate(services, name, function, needsStatement, loaded, missingStatementTag);
}

std::string SearchResultRestriction(const std::string& searchSql)
{
    // Starts with " and", so the statement before it needs an open WHERE clause and must use the
    // names person and address. Nothing may follow, as the text ends in ORDER BY.
    return " and person.personid in ( SELECT PERSONID FROM ( " + searchSql +
           " ) ) ORDER BY address.companyname COLLATE LOCALE, person.surname COLLATE LOCALE";
}

std::string IdRestriction(const std::string& column, std::uint32_t id)
{
    // For column "person.personid" and id 42 this gives " and person.personid = 42".
    return " and " + column + " = " + std::to_string(id);
}

}  // namespace printcore

// The pages' side of printing: finding a template (by name or as a page's default) with its
// statement, and narrowing the statement to what the page prints.
#pragma once

#include "platform/win/registry.h"
#include "tools/print/core/word_print.h"

#include <cstdint>
#include <string>

namespace printcore {

struct LoadedTemplate {
    std::string path;
    std::string sql;
};

// The template of that name in the template folder with its statement; a missing or empty
// ".sql" gives the UI text "search_sql", or, with needsStatement, a refusal
// ("contact_epd_sqlfilemissing" and the statement's path). False after telling the user; the
// log lines carry `function`.
// `missingStatementTag`, when given, replaces that refusal by its own text alone.
bool LoadTemplate(const PrintServices& services, const std::string& name, const std::string& function,
                  bool needsStatement, LoadedTemplate& loaded, const char* missingStatementTag = nullptr);

// A page's default template: `valueName` from the settings key, else from the product key;
// none set shows `noTemplateTag`.
bool LoadDefaultTemplate(const PrintServices& services, win::Hive root, const std::string& settingsKey,
                         const std::string& productKey, const std::string& valueName, const std::string& noTemplateTag,
                         const std::string& function, bool needsStatement, LoadedTemplate& loaded,
                         const char* missingStatementTag = nullptr);

// The search result's persons as a restriction: a sub-select over the search statement (whose
// second column is the person id) instead of a list of ids, then the print's order.
std::string SearchResultRestriction(const std::string& searchSql);

// " and <column> = <id>" with the id as an unsigned decimal number.
std::string IdRestriction(const std::string& column, std::uint32_t id);

}  // namespace printcore

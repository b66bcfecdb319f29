// Statement texts of the history page.
#include "history/core/report_statements.h"

#include "base/text/sql_escape.h"
#include "platform/win/format_message.h"

namespace historycore {

std::optional<std::string> TextUpdate(std::string_view column, std::string_view text, int userId,
                                      std::int64_t reportId)
{
    if (!apptext::IsPlainIdentifier(column))
        return std::nullopt;
    // The text is stored whole: the escaping's traditional size would cut a long one.
    return win::formatPrintf("update report set %s = '%s', UserID = %d, datechanged = now() where reportid = %d",
                             {std::string(column), apptext::EscapeSqlString(text, std::string::npos), userId,
                              reportId});
}

std::optional<std::string> KeyUpdate(std::string_view column, std::int64_t key, int userId, std::int64_t reportId)
{
    if (!apptext::IsPlainIdentifier(column))
        return std::nullopt;
    return win::formatMessage("update report set %3!s! = %1!s!, userid = %4!d!, datechanged = now() where reportid = %2!d!",
                              {std::to_string(key), reportId, std::string(column), userId});
}

std::string InsertEntry(std::int64_t reportId, std::int64_t addressId, int userId, std::int64_t personId)
{
    return win::formatMessage("insert into report (reportid, addressid, userid, personid, datecreated, datechanged) "
                              "values (%1!d!, %2!d!, %3!d!, %4!d!, now(), now())",
                              {reportId, addressId, userId, personId});
}

std::string DeleteEntry(std::int64_t reportId)
{
    return win::formatMessage("delete from report where reportid = %1!d!", {reportId});
}

std::string EmbedUpdate(std::string_view fileName, std::string_view hex, int userId, std::int64_t reportId)
{
    // The data is built by hand: a formatting buffer would copy the large text once more.
    // A name is stored as it is: the forms for texts would write a euro sign as "EUR".
    std::string statement = "update report set filename = '" + apptext::EscapeSqlName(fileName) + "', attachment = '";
    statement.reserve(statement.size() + hex.size() + 100);
    statement.append(hex);
    statement += win::formatPrintf("', UserID = %d, datechanged = now() where reportid = %d", {userId, reportId});
    return statement;
}

std::string LinkUpdate(std::string_view path, int userId, std::int64_t reportId)
{
    return win::formatPrintf(
        "update report set filename = '%s', attachment = NULL, UserID = %d, datechanged = now() where reportid = %d",
        {apptext::EscapeSqlName(path), userId, reportId});
}

std::string RemoveAttachment(int userId, std::int64_t reportId)
{
    return win::formatPrintf("update report set attachment = NULL, filename = NULL, UserID = %d, datechanged = now() "
                             "where reportid = %d",
                             {userId, reportId});
}

}  // namespace historycore

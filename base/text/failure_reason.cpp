// The user's words for the causes of failed system calls and database writes.
#include "base/text/failure_reason.h"

#include "platform/win/format_message.h"
#include "platform/win/syserror.h"

#include <sqlite3.h>

#include <cerrno>

namespace apptext {

namespace {

std::string technical(std::string_view detail, const FailureTextLookup& text)
{
    return win::formatMessage(text("error_technical"), {std::string(detail)});
}

const char* systemTag(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "error_diskfull";
    case EACCES:
    case EPERM:
        return "error_noaccess";
    case EROFS:
        return "error_readonly";
    case ENOENT:
    case ENOTDIR:
        return "error_missing";
    case EEXIST:
    case ENOTEMPTY:
        return "error_exists";
    case EBUSY:
    case ETXTBSY:
        return "error_busy";
    case EIO:
        return "error_io";
    case ENOMEM:
        return "error_nomemory";
    default:
        return nullptr;
    }
}

const char* databaseTag(int sqliteCode)
{
    switch (sqliteCode & 0xFF) {
    case SQLITE_FULL:
        return "db_full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "db_busy";
    case SQLITE_READONLY:
        return "db_readonly";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "db_cantopen";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "db_damaged";
    case SQLITE_IOERR:
        return "error_io";
    case SQLITE_NOMEM:
        return "error_nomemory";
    default:
        return nullptr;
    }
}

}  // namespace

std::string SystemFailureReason(int error, const FailureTextLookup& text)
{
    if (const char* tag = systemTag(error))
        return text(tag);
    return technical(win::GetSystemErrorText(error), text);
}

std::string DatabaseFailureReason(int sqliteCode, std::string_view message, const FailureTextLookup& text)
{
    if (const char* tag = databaseTag(sqliteCode))
        return text(tag);
    return technical(message.empty() ? std::string_view("?") : message, text);
}

}  // namespace apptext

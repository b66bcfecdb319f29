// The user's words for the causes of failed system calls and database writes.
#include "base/text/failure_reason.h"

#include "platform/win/format_message.h"
#include "platform/win/syserror.h"

#include "platform/data/data_failure.h"

#include <cerrno>

namespace apptext {

namespace {

// Turns an errno value or a SQLite result code into text for the user. Each public function first
// maps its code to the tag of a UI text; a null tag sends it to the shared fallback, which sets
// the technical detail into the "error_technical" text. The texts come from the lookup passed in,
// so nothing here depends on a language.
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
    // InputOutput and NoMemory share their tags with systemTag, so these causes read the same
    // whether a system call or the database met them.
    switch (FailureKindOf(sqliteCode)) {
    case DataFailureKind::Full:
        return "db_full";
    case DataFailureKind::Busy:
        return "db_busy";
    case DataFailureKind::ReadOnly:
        return "db_readonly";
    case DataFailureKind::CannotOpen:
        return "db_cantopen";
    case DataFailureKind::Damaged:
        return "db_damaged";
    case DataFailureKind::InputOutput:
        return "error_io";
    case DataFailureKind::NoMemory:
        return "error_nomemory";
    case DataFailureKind::Other:
        break;
    }
    return nullptr;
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
    // An empty message becomes "?", so the technical label is not shown with nothing to go with
    // it.
    return technical(message.empty() ? std::string_view("?") : message, text);
}

}  // namespace apptext

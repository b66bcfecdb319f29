// Why a system call or the database failed, in words for a box in the user's language. Boxes
// never show the English text of the C library or of SQLite on its own: the causes a user can
// act on have UI texts of their own, and any other cause is shown as what it is, a technical
// detail, labelled as such in the user's language. Log lines keep the English texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace apptext {

using FailureTextLookup = std::function<std::string(const std::string& tag)>;

// The cause of a failed system call (an errno value): a full disk or quota ("error_diskfull"),
// no permission ("error_noaccess"), a read-only file system ("error_readonly"), a missing file
// or folder ("error_missing"), one that exists already ("error_exists"), a file in use
// ("error_busy"), a read or write error of the disk ("error_io"), too little memory
// ("error_nomemory"); any other cause the system's text in "error_technical".
std::string SystemFailureReason(int error, const FailureTextLookup& text);

// The cause of a failure of the database by SQLite's (extended) result code: full ("db_full"),
// busy or locked ("db_busy"), read-only ("db_readonly"), a file that cannot be opened or no
// permission ("db_cantopen"), a damaged file or no database ("db_damaged"), a read or write
// error ("error_io"), too little memory ("error_nomemory"); any other cause SQLite's message in
// "error_technical".
std::string DatabaseFailureReason(int sqliteCode, std::string_view message, const FailureTextLookup& text);

}  // namespace apptext

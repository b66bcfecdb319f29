// The texts of the conduit library, German and English, built into it: the message and log
// texts of the export and the configuration, the category and label names, the birth-date
// format and the configuration dialog's captions.
#pragma once

#include <string>

namespace morlakon {

enum class ConduitText {
    BirthDateFormat,   // strftime form of the birth date
    UnassignedType,    // the name of an address type without name
    Label1, Label2, Label3, Label4,  // the custom fields' labels
    SelectUser,        // configuration: no user chosen
    WrongPassword,     // configuration: the password does not match
    UserNotFound,      // export: the configured user does not exist
    NoExtractRight,    // export: the user may extract nothing
    DatabaseError,     // export: no connection
    NoExportView,      // export: the selection cannot be opened
    DialogCaption, GroupCaption, ExportOption, NothingOption, UserLabel, PasswordLabel,
    Explanation, Explanation2 /* German only */, OkButton, CancelButton,
    Count
};

// The text in German or English.
const char* Text(ConduitText id, bool german);

// Texts that are the same in both languages.
inline constexpr const char* kConduitName = "rur.rorov Address Sync";
inline constexpr const char* kBoxCaption = "rur.rorov addr sync";
inline constexpr const char* kNothingLine = "rur.rorov Address Sync - sync configured to Do Nothing";
inline constexpr const char* kCreateFailedLine = "SyncCreateDB failed";
inline constexpr const char* kNoUserListText = "Cannot access database to load user names";

}  // namespace morlakon

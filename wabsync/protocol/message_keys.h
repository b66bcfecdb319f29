// The message keys rur.wabsync puts into the shared block: UI-text tags that the main program
// looks up in its message database and shows as the last message of a run.
#pragma once

#include <array>
#include <string_view>

namespace wabsync::lm {

inline constexpr std::string_view kDatabaseError = "wabsync_lm_databaseerror";
inline constexpr std::string_view kDatabaseOpen = "wabsync_lm_databaseopen";
inline constexpr std::string_view kDbOpened = "wabsync_lm_dbopened";
inline constexpr std::string_view kDbOpenFailed = "wabsync_lm_dbopenfailed";
inline constexpr std::string_view kFailedWab32a = "wabsync_lm_failedwab32a";
inline constexpr std::string_view kFailedWab32b = "wabsync_lm_failedwab32b";
inline constexpr std::string_view kFailOpenWab = "wabsync_lm_failopenwab";
inline constexpr std::string_view kInvalidPar = "wabsync_lm_invalidpar";
inline constexpr std::string_view kListMissing = "wabsync_lm_listmissing";
inline constexpr std::string_view kLoadingWab = "wabsync_lm_loadingwab";
inline constexpr std::string_view kNoAccess = "wabsync_lm_noaccess";
inline constexpr std::string_view kNotInit = "wabsync_lm_notinit";
inline constexpr std::string_view kPurging = "wabsync_lm_purging";
inline constexpr std::string_view kPurgingOk = "wabsync_lm_purging_ok";
inline constexpr std::string_view kReadGroups = "wabsync_lm_readgroups";
inline constexpr std::string_view kReadDatabase = "wabsync_lm_readqortarvo";
inline constexpr std::string_view kReadingDatabase = "wabsync_lm_readingqortarvo";
inline constexpr std::string_view kSetDelete = "wabsync_lm_setdelete";
inline constexpr std::string_view kSetDeleteOk = "wabsync_lm_setdelete_ok";
inline constexpr std::string_view kSyncAborted = "wabsync_lm_syncaborted";
inline constexpr std::string_view kUserInvalid = "wabsync_lm_userinvalid";
inline constexpr std::string_view kUserNoAccess = "wabsync_lm_usernoaccess";
inline constexpr std::string_view kWabFailAccess = "wabsync_lm_wabfailaccess";
inline constexpr std::string_view kWriteChanges = "wabsync_lm_writechanges";
inline constexpr std::string_view kWriteGroups = "wabsync_lm_writegroups";
inline constexpr std::string_view kWriteWabOk = "wabsync_lm_writewabok";
// The end of a run that removed the program's entries, which mirrored nothing.
inline constexpr std::string_view kDeleteWabOk = "wabsync_lm_deletewabok";

// All of them, for the message database's completeness check.
inline constexpr std::array<std::string_view, 27> kAll = {
    kDatabaseError, kDatabaseOpen,  kDbOpened,     kDbOpenFailed,    kFailedWab32a,   kFailedWab32b,
    kFailOpenWab,   kInvalidPar,    kListMissing,  kLoadingWab,      kNoAccess,       kNotInit,
    kPurging,       kPurgingOk,     kReadGroups,   kReadDatabase,    kReadingDatabase, kSetDelete,
    kSetDeleteOk,   kSyncAborted,   kUserInvalid,  kUserNoAccess,    kWabFailAccess,  kWriteChanges,
    kWriteGroups,   kWriteWabOk,    kDeleteWabOk,
};

}  // namespace wabsync::lm

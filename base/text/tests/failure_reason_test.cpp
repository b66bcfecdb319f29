// The causes of failed system calls and database writes as boxes name them: each known cause by
// its UI text, any other as a labelled technical detail.
#include "base/text/failure_reason.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>

namespace {

// Stands in for the lookup of UI texts: a known cause comes back as its tag in angle brackets, so
// a row shows which text was chosen. The pattern for error_technical carries %1, the place the
// detail fills.
std::string tagged(const std::string& tag) { return tag == "error_technical" ? "detail: %1" : "<" + tag + ">"; }

TEST(FailureReason, KnownCausesHaveTheirTextsAndOthersAreLabelledAsTechnicalDetail)
{
    // ELOOP has no text of its own here, so its row expects the C library's wording behind the
    // label.
    const struct {
        int error;
        const char* reason;
    } system[] = {
        {ENOSPC, "<error_diskfull>"}, {EDQUOT, "<error_diskfull>"}, {EACCES, "<error_noaccess>"},
        {EROFS, "<error_readonly>"},  {ENOENT, "<error_missing>"},  {EBUSY, "<error_busy>"},
        {EIO, "<error_io>"},          {ENOMEM, "<error_nomemory>"}, {ELOOP, "detail: Too many levels of symbolic links"},
    };
    for (const auto& c : system)
        EXPECT_EQ(apptext::SystemFailureReason(c.error, tagged), c.reason) << c.error;
    // Extended codes carry the primary code in their low byte: SQLITE_IOERR_WRITE is 778, that is
    // 10 + 3 * 256, and must give the text for SQLITE_IOERR.
    const struct {
        int code;
        const char* reason;
    } database[] = {
        {SQLITE_FULL, "<db_full>"},
        {SQLITE_BUSY, "<db_busy>"},
        {SQLITE_LOCKED_SHAREDCACHE, "<db_busy>"},
        {SQLITE_READONLY_DBMOVED, "<db_readonly>"},
        {SQLITE_CANTOPEN, "<db_cantopen>"},
        {SQLITE_CORRUPT, "<db_damaged>"},
        {SQLITE_NOTADB, "<db_damaged>"},
        {SQLITE_IOERR_WRITE, "<error_io>"},
        {SQLITE_CONSTRAINT_UNIQUE, "detail: UNIQUE constraint failed: t.a"},
    };
    // The same message goes in with every code, so the rows with a known cause also show that it
    // is left out there.
    for (const auto& c : database)
        EXPECT_EQ(apptext::DatabaseFailureReason(c.code, "UNIQUE constraint failed: t.a", tagged), c.reason) << c.code;
}

}  // namespace

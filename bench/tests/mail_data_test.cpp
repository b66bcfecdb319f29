// The generated mail archive: the busy address's persons are on every mail, the shared address
// on exactly its share as copy recipient, every mail has a sender and a recipient, and the same
// options give the same archive.
#include "bench/mail_data.h"
#include "bench/search_data.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace {

std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An archive of 600 mails over 50 addresses; the first value of the query as text.
std::string archiveValue(const std::string& file, const std::string& query)
{
    std::string error;
    EXPECT_TRUE(benchdata::CreateAddressDatabase(file, readSource("data/schema/address.sql"),
                                                 readSource("data/schema/seed.sql"), error))
        << error;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    benchdata::GeneratorOptions addresses;
    addresses.addresses = 50;
    addresses.crowdedAddress = 7;
    addresses.crowdedPersons = 4;
    benchdata::MailArchiveOptions mails;
    mails.mails = 600;
    mails.busyAddress = 7;
    mails.sharedAddress = 9;
    mails.sharedMails = 40;
    mails.strangers = 30;
    EXPECT_TRUE(benchdata::GenerateAddressData(db, addresses, error)) << error;
    EXPECT_TRUE(benchdata::GenerateMailArchive(db, mails, error)) << error;
    std::string value;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << query;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The mails on which a person of the address stands in the header field (0: any).
std::string mailsOf(int addressId, int field)
{
    return "(select count(distinct r.EmailID) from EmailAdrRel r join EmailAdr a on a.EmailAdrID = r.EmailAdrID"
           " where a.Adresse in (select lower(EMAIL) from PERSON where ADDRESSID = " + std::to_string(addressId) +
           ")" + (field ? " and r.EmailHeaderFieldID = " + std::to_string(field) : std::string()) + ")";
}

TEST(GeneratedMails, BusyAddressIsOnEveryMailAndTheSharedOneOnItsShare)
{
    testsupport::TempDir temp;
    const std::string counts = archiveValue(
        temp.path() + "m.DB", "select (select count(*) from email) || ',' || " + mailsOf(7, 0) + " || ',' || " +
                                  mailsOf(9, 0) + " || ',' || " + mailsOf(9, benchdata::kCcField) +
                                  " || ',' || (select count(*) from email where emailid not in (select EmailID from"
                                  " EmailAdrRel where EmailHeaderFieldID = 1) or emailid not in (select EmailID from"
                                  " EmailAdrRel where EmailHeaderFieldID = 2))");
    EXPECT_EQ(counts, "600,600,40,40,0");
}

TEST(GeneratedMails, SameOptionsGiveTheSameArchive)
{
    testsupport::TempDir temp;
    const std::string digest = "select group_concat(emailid || createdate || subject || (select group_concat(EmailAdrID"
                               " || '/' || EmailHeaderFieldID) from EmailAdrRel r where r.EmailID = email.emailid), ';')"
                               " from email";
    EXPECT_EQ(archiveValue(temp.path() + "a.DB", digest), archiveValue(temp.path() + "b.DB", digest));
}

}  // namespace

// A download process killed at arbitrary moments loses and doubles nothing: a program downloading
// 50 mails from dovecot is killed with SIGKILL many times at moments chosen from a fixed seed,
// then a last run completes; every mail is archived exactly once with its relations and
// attachment files, no file of a mail that was never stored is left, the mailbox is empty and
// every stored statement has exactly one journal file. Whatever moment a kill lands on, the same must hold. Skipped without dovecot.
#include "base/rights/id_mark_table.h"
#include "email/archive/tests/download_runner_process.h"

#include <poll.h>

#include <map>
#include <random>
#include <set>

namespace {

constexpr int kMails = 50;
constexpr int kKills = 8;

std::string messageId(int n) { return "<kill" + std::to_string(n) + "@x.de>"; }
std::string ccAddress(int n) { return "cc" + std::to_string(n % 7) + "@y.de"; }
std::string attachmentName(int n, int a) { return "anhang" + std::to_string(n) + "-" + std::to_string(a) + ".txt"; }
std::string attachmentText(int n, int a) { return "Anhang " + std::to_string(a) + " der Mail " + std::to_string(n); }
// Mail n carries n % 3 attachments.
int attachmentCount(int n) { return n % 3; }

std::string base64(const std::string& bytes)
{
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        for (std::size_t d = 0; d < 4; ++d)
            out += i + d <= bytes.size() ? kDigits[(group >> (18 - 6 * d)) & 63] : '=';
    }
    return out;
}

std::string mail(int n)
{
    std::string text = "From: kunde@x.de\r\nTo: archiv@firma.de\r\nCc: " + ccAddress(n) + "\r\nSubject: Mail " +
                       std::to_string(n) + "\r\nMessage-ID: " + messageId(n) +
                       "\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n\r\n--grenze\r\n"
                       "Content-Type: text/plain\r\n\r\nText der Mail " + std::to_string(n) + "\r\n";
    for (int a = 1; a <= attachmentCount(n); ++a)
        text += "--grenze\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"" +
                attachmentName(n, a) + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                base64(attachmentText(n, a)) + "\r\n";
    return text + "--grenze--\r\n";
}

class DovecotKilledDownload : public emailtest::DownloadProgramTest {
protected:
    void SetUp() override
    {
        DownloadProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int n = 1; n <= kMails; ++n)
            server_->Deliver(mail(n));
    }
    int count(const std::string& table) { return std::stoi(rows("select count(*) from " + table).at(0)); }
};

TEST_F(DovecotKilledDownload, AfterManyKillsALastRunArchivesEveryMailOnceWithOneJournalFilePerStatement)
{
    const std::map<std::string, int> before = {{"email", count("email")},
                                               {"emailadr", count("emailadr")},
                                               {"emailadrrel", count("emailadrrel")},
                                               {"emailheaderfield", count("emailheaderfield")}};
    const std::size_t journalBefore = journal().size();

    // Each kill follows an event of the run (its start or the retrieval of a chosen mail of those
    // still in the mailbox) after a short pause drawn from the same seed; the pause only spreads
    // the kills over the work. A mail before the last one is chosen, so however fast the machine
    // is the kill finds work left to do; the kills end when at most one mail is left.
    std::mt19937 random(20260214);
    std::uniform_int_distribution<int> pause(0, 25);
    int killedInsideARun = 0;
    for (int round = 0; round < kKills; ++round) {
        const int remaining = server_->MailCount();
        if (remaining <= 1)
            break;
        const int target = std::uniform_int_distribution<int>(0, remaining - 1)(random);
        const int pauseMs = pause(random);
        emailtest::DownloadRunner runner(programFolder(), logFile());
        ASSERT_TRUE(runner.Started());
        const bool reached = runner.WaitFor(target == 0 ? "begin" : "retrieving " + std::to_string(target));
        if (reached && pauseMs > 0)
            ::poll(nullptr, 0, pauseMs);
        killedInsideARun += runner.Kill() ? 1 : 0;
    }
    EXPECT_GT(killedInsideARun, 0) << "a kill must land inside a run";

    emailtest::DownloadRunner last(programFolder(), logFile());
    ASSERT_TRUE(last.Started());
    EXPECT_EQ(last.Wait(), 0) << testing::PrintToString(last.Lines()) << emailtest::readFile(logFile());
    EXPECT_EQ(last.Lines().back(), "status " + std::to_string(emailarchive::kStatusOk));

    // The mailbox is empty and every mail is archived once.
    EXPECT_EQ(server_->MailCount(), 0);
    std::vector<std::string> expectedIds;
    for (int n = 1; n <= kMails; ++n)
        expectedIds.push_back(messageId(n));
    std::sort(expectedIds.begin(), expectedIds.end());
    EXPECT_EQ(rows("select messageid from email order by messageid"), expectedIds);

    // Each with its relations: From, To and Cc, and each address stored once.
    std::vector<std::string> expectedRelations;
    for (int n = 1; n <= kMails; ++n)
        for (const std::string& relation : {"CC|" + ccAddress(n), std::string("FROM|kunde@x.de"),
                                            std::string("TO|archiv@firma.de")})
            expectedRelations.push_back(messageId(n) + "|" + relation);
    std::sort(expectedRelations.begin(), expectedRelations.end());
    EXPECT_EQ(rows("select e.messageid, h.headerfield, a.adresse from email e join emailadrrel r on r.emailid = "
                   "e.emailid join emailadr a on a.emailadrid = r.emailadrid join emailheaderfield h on "
                   "h.emailheaderfieldid = r.emailheaderfieldid order by 1, 2, 3"),
              expectedRelations);
    EXPECT_EQ(rows("select adresse from emailadr group by adresse having count(*) > 1"), std::vector<std::string>{});

    // Each with its attachment files in its own folder, and no other file anywhere.
    std::map<std::string, std::string> expectedFiles, files;
    for (const std::string& row : rows("select emailid, messageid from email")) {
        const std::string id = row.substr(0, row.find('|'));
        const int n = std::stoi(row.substr(row.find("<kill") + 5));
        for (int a = 1; a <= attachmentCount(n); ++a)
            expectedFiles[id + "/" + attachmentName(n, a)] = attachmentText(n, a);
    }
    // Nor is a record of an unfinished save left beside the mail folders: the last run took
    // back every save a kill cut off.
    std::vector<std::string> records;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(attachmentFolder_)) {
        if (entry.is_directory())
            continue;
        if (entry.path().parent_path() == std::filesystem::path(attachmentFolder_))
            records.push_back(entry.path().filename().string());
        else
            files[std::filesystem::relative(entry.path(), attachmentFolder_).string()] =
                emailtest::readFile(entry.path().string());
    }
    EXPECT_EQ(records, std::vector<std::string>{});
    std::vector<std::pair<std::string, std::string>> extra, missing;
    std::set_difference(files.begin(), files.end(), expectedFiles.begin(), expectedFiles.end(),
                        std::back_inserter(extra));
    std::set_difference(expectedFiles.begin(), expectedFiles.end(), files.begin(), files.end(),
                        std::back_inserter(missing));
    EXPECT_EQ(extra, decltype(extra){}) << "attachment files of no stored mail or doubled";
    EXPECT_EQ(missing, decltype(missing){});

    // Every stored statement has exactly one journal file, and no journal file is of a change
    // that was not stored.
    const std::vector<std::string> statements = journal();
    const std::set<std::string> distinct(statements.begin(), statements.end());
    EXPECT_EQ(distinct.size(), statements.size()) << "a statement journalled twice";
    std::map<std::string, int> journalled;
    for (std::size_t i = journalBefore; i < statements.size(); ++i) {
        std::string head = statements[i].substr(0, statements[i].find(" ("));
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        // The raises of the id marks the database carries change a row per column, not a record.
        if (head != std::string("insert into ") + apprights::kIdMarkTable)
            ++journalled[head];
    }
    std::map<std::string, int> stored;
    for (const auto& [table, rowsBefore] : before)
        if (count(table) > rowsBefore)
            stored["insert into " + table] = count(table) - rowsBefore;
    EXPECT_EQ(journalled, stored);
    for (const std::string& row : rows("select emailid, messageid from email")) {
        const std::string start = "insert into email (emailid, createdate, text_ascii, text_html, messageid, "
                                  "subject) values (" + row.substr(0, row.find('|')) + ", ";
        const std::string id = "'" + row.substr(row.find('|') + 1) + "'";
        EXPECT_EQ(std::count_if(statements.begin(), statements.end(),
                                [&](const std::string& s) {
                                    return s.rfind(start, 0) == 0 && s.find(id) != std::string::npos;
                                }),
                  1) << row;
    }
}

}  // namespace

// The summary text after an import or download, by how the mails came in: files and a download
// the user started tell every archived mail and the mails found archived already; an automatic
// download speaks only when a mail shows on no page; mails left in the mailbox for their
// attachments are always told; a long list of addresses is cut after twenty with the rest counted.
#include "email/archive/archive_summary.h"

#include <gtest/gtest.h>

namespace {

using emailarchive::ArchiveReport;
using emailarchive::ArchiveSource;

std::string uiText(const std::string& tag)
{
    if (tag == "emaildownload_archived_one")
        return "one archived";
    if (tag == "emaildownload_archived_many")
        return "%1!d! archived";
    if (tag == "emaildownload_unassigned")
        return "at no person:%1";
    if (tag == "emaildownload_unassigned_more")
        return "%1!d! more";
    if (tag == "emaildownload_alreadyarchived_one")
        return "one there already";
    if (tag == "emaildownload_alreadyarchived_many")
        return "%1!d! there already";
    if (tag == "emaildownload_attachmentlost_one")
        return "one left in %2";
    if (tag == "emaildownload_attachmentlost_many")
        return "%1!d! left in %2";
    return tag;
}

ArchiveReport report(ArchiveSource source, int mails, int alreadyArchived, int attachmentsLost)
{
    return {source, std::vector<emailarchive::ArchivedMail>(static_cast<std::size_t>(mails)), alreadyArchived,
            attachmentsLost, attachmentsLost > 0 ? "/p/download" : "", std::nullopt, 0, {}};
}

TEST(ArchiveSummary, SaysWhatAUserNeedsByHowTheMailsCameIn)
{
    std::vector<std::string> many;
    for (int i = 1; i <= 22; ++i)
        many.push_back("a" + std::to_string(i) + "@x.de");
    std::string listed;
    for (int i = 1; i <= 20; ++i)
        listed += "\r\na" + std::to_string(i) + "@x.de";
    struct Case {
        ArchiveSource source;
        int mails;
        std::vector<std::string> unassigned;
        std::string text;
        int alreadyArchived = 0, attachmentsLost = 0;
    } cases[] = {
        {ArchiveSource::Files, 0, {}, ""},
        {ArchiveSource::Files, 1, {}, "one archived"},
        {ArchiveSource::Files, 3, {"kunde@x.de"}, "3 archived\r\n\r\nat no person:\r\nkunde@x.de"},
        {ArchiveSource::Download, 2, {}, "2 archived"},
        {ArchiveSource::Download, 0, {}, ""},
        {ArchiveSource::AutomaticDownload, 2, {}, ""},
        {ArchiveSource::AutomaticDownload, 1, {"neu@y.de", "b@y.de"}, "one archived\r\n\r\nat no person:\r\nneu@y.de\r\nb@y.de"},
        {ArchiveSource::Files, 22, many, "22 archived\r\n\r\nat no person:" + listed + "\r\n2 more"},
        {ArchiveSource::Download, 0, {}, "65 there already", 65},
        {ArchiveSource::Download, 2, {}, "2 archived\r\n\r\none there already", 1},
        {ArchiveSource::AutomaticDownload, 1, {}, "", 3},
        {ArchiveSource::Download, 1, {}, "one archived\r\n\r\none left in /p/download", 0, 1},
        {ArchiveSource::AutomaticDownload, 0, {}, "2 left in /p/download", 0, 2},
        {ArchiveSource::Download, 1, {"neu@y.de"},
         "one archived\r\n\r\n4 there already\r\n\r\n2 left in /p/download\r\n\r\nat no person:\r\nneu@y.de", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(emailarchive::ArchiveSummaryText(report(c.source, c.mails, c.alreadyArchived, c.attachmentsLost),
                                                   c.unassigned, uiText),
                  c.text);
    }
}

}  // namespace

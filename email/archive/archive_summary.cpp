// The summary after an import or download: the persons holding the stored mails' addresses are
// read once for all of them, and the text is put together from the UI texts.
#include "email/archive/archive_summary.h"

#include "base/journal/upload_start.h"
#include "email/page/core/address_parts.h"
#include "email/page/core/person_lookup.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace emailarchive {

namespace {

// At most this many addresses, and this many refused mails, are listed; the rest are counted.
constexpr std::size_t kListedAddresses = 20;
constexpr std::size_t kListedRefusedMails = 10;

// For comparing addresses; the spelling shown to the user stays untouched. The lambda takes
// unsigned char because tolower is undefined for most negative values, which bytes above 127 can
// be as plain char.
std::string folded(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// Works in two passes over the mails: the first gathers their addresses for a single lookup of
// persons, the second picks the mails of which no address is held.
std::optional<std::vector<std::string>> UnassignedAddresses(WTransaction& connection,
                                                            const std::vector<ArchivedMail>& mails)
{
    std::vector<std::string> all;
    for (const ArchivedMail& mail : mails)
        for (const auto* list : {&mail.from, &mail.to, &mail.cc})
            all.insert(all.end(), list->begin(), list->end());
    std::vector<emailpage::PersonRow> persons;
    // Must not go on as if no person held anything: mails that do show at a person would then be
    // named as unassigned.
    if (!emailpage::ReadPersonsHolding(connection, all, persons))
        return std::nullopt;
    // Holds the addresses of the persons found, from both fields, lower-cased like the ones tested
    // against it.
    std::set<std::string> held;
    for (const emailpage::PersonRow& person : persons)
        for (const std::string& address : emailpage::PersonAddresses(person.email, person.freeField1))
            held.insert(folded(address));
    const auto isHeld = [&held](const std::string& address) { return held.contains(folded(address)); };

    std::vector<std::string> named;
    std::set<std::string> seen;
    for (const ArchivedMail& mail : mails) {
        // One held address in any field is enough, and the mail's other addresses are then not
        // named.
        const bool shown = std::ranges::any_of(mail.from, isHeld) || std::ranges::any_of(mail.to, isHeld) ||
                           std::ranges::any_of(mail.cc, isHeld);
        if (shown)
            continue;
        std::vector<std::string> candidates = mail.from;
        if (candidates.empty()) {
            candidates = mail.to;
            candidates.insert(candidates.end(), mail.cc.begin(), mail.cc.end());
        }
        // seen spans all mails: the first spelling of an address is kept, and a later one that
        // differs only in letter case is dropped.
        for (const std::string& address : candidates)
            if (seen.insert(folded(address)).second)
                named.push_back(address);
    }
    return named;
}

std::string ArchiveSummaryText(const ArchiveReport& report, const std::vector<std::string>& unassigned,
                               const std::function<std::string(const std::string&)>& uiText)
{
    const int archived = static_cast<int>(report.mails.size());
    const bool toActOn =
        !unassigned.empty() || report.attachmentsLost > 0 || report.journalRefused || !report.refused.empty();
    // With five mails archived and nothing to act on, an automatic download returns an empty text,
    // while one started by the user goes on to report the five.
    if (report.source == ArchiveSource::AutomaticDownload ? !toActOn
                                                         : archived == 0 && report.alreadyArchived == 0 && !toActOn)
        return {};
    // The text for one mail is used as it stands; the other gets the number as its argument.
    // Callers ask only with counts above 0, as 0 would take the plural.
    const auto counted = [&uiText](int count, const char* one, const char* many) {
        return count == 1 ? uiText(one) : win::formatMessage(uiText(many), {count});
    };
    std::vector<std::string> paragraphs;
    if (report.journalRefused) {
        // The mails not archived are still there to be taken again: the files, or the mailbox.
        const bool files = report.source == ArchiveSource::Files;
        paragraphs.push_back(journal::journalRefusalRunText(
            files ? "emaildownload_journalrefused_files" : "emaildownload_journalrefused_mailbox",
            files ? "emaildownload_again_files" : "emaildownload_again_mailbox", report.journalRefused->directory,
            report.journalRefused->error, report.notArchived, uiText));
    }
    if (archived > 0)
        paragraphs.push_back(counted(archived, "emaildownload_archived_one", "emaildownload_archived_many"));
    if (report.alreadyArchived > 0)
        paragraphs.push_back(
            counted(report.alreadyArchived, "emaildownload_alreadyarchived_one", "emaildownload_alreadyarchived_many"));
    if (!report.refused.empty()) {
        const int count = static_cast<int>(report.refused.size());
        std::string list = counted(count, "emaildownload_refused_one", "emaildownload_refused_many");
        // With 13 refused mails the loop lists 10 and the text after it counts the other 3, while
        // the opening line still gives 13.
        for (std::size_t i = 0; i < report.refused.size() && i < kListedRefusedMails; ++i) {
            const RefusedMail& mail = report.refused[i];
            list += "\r\n\r\n" + win::formatMessage(uiText("emaildownload_refused_mail"),
                                                    {mail.from, mail.to, mail.subject, mail.reason});
        }
        // The tag is shared with the address list below, so its wording has to fit mails and
        // addresses alike.
        if (report.refused.size() > kListedRefusedMails)
            list += "\r\n\r\n" + win::formatMessage(uiText("emaildownload_unassigned_more"),
                                                    {static_cast<int>(report.refused.size() - kListedRefusedMails)});
        paragraphs.push_back(list);
    }
    // Does not go through counted, since both forms here take the number and the folder as
    // arguments.
    if (report.attachmentsLost > 0)
        paragraphs.push_back(win::formatMessage(
            uiText(report.attachmentsLost == 1 ? "emaildownload_attachmentlost_one" : "emaildownload_attachmentlost_many"),
            {report.attachmentsLost, report.downloadFolder}));
    if (!unassigned.empty()) {
        std::string list;
        // A line break precedes each address, also the first, so the list starts on a new line
        // within the text.
        for (std::size_t i = 0; i < unassigned.size() && i < kListedAddresses; ++i)
            list += "\r\n" + unassigned[i];
        if (unassigned.size() > kListedAddresses)
            list += "\r\n" + win::formatMessage(uiText("emaildownload_unassigned_more"),
                                                {static_cast<int>(unassigned.size() - kListedAddresses)});
        paragraphs.push_back(win::formatMessage(uiText("emaildownload_unassigned"), {list}));
    }
    // The separator goes in only once text holds something, so the box does not open with blank
    // lines.
    std::string text;
    for (const std::string& paragraph : paragraphs)
        text += (text.empty() ? "" : "\r\n\r\n") + paragraph;
    return text;
}

}  // namespace emailarchive

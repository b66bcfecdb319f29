// What an import of mail files or a download archived, told to the user afterwards: how many
// mails were stored, and the addresses of the stored mails that no page shows because none of
// their addresses is stored at a person. Entering such an address at a person makes the mail
// show there, so the summary names them.
#pragma once

#include "base/core/contact_services.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WTransaction;

namespace emailarchive {

// The addresses of one stored mail by header field, as the archive keeps them (the own
// addresses left out).
struct ArchivedMail {
    std::vector<std::string> from, to, cc;
};

// How the mails came in: the summary of a download the program started by itself is shown only
// when there is something to act on.
enum class ArchiveSource { Files, Download, AutomaticDownload };

// A mail of a download that could not be archived (its sender not accepted, the database
// refusing it, ...): its addresses and subject as the box names them, and why.
struct RefusedMail {
    std::string from, to, subject, reason;
};

struct ArchiveReport {
    ArchiveSource source = ArchiveSource::Files;
    std::vector<ArchivedMail> mails;
    // Mails of the mailbox found in the archive already (an earlier run stored them but did not
    // get to delete them): removed from the mailbox without a box each.
    int alreadyArchived = 0;
    // Mails left in the mailbox or not imported because their attachment files could not be
    // written into the download folder.
    int attachmentsLost = 0;
    std::string downloadFolder;
    // The run stopped at a mail whose change the journal of the synchronisation refused: why,
    // and the mails not archived from that one on (they stay in the mailbox, or their files
    // were not imported).
    std::optional<JournalRefusalCause> journalRefused;
    int notArchived = 0;
    // The mails of a download that could not be archived, in the mailbox's order: told in the
    // run's one box, not one box each.
    std::vector<RefusedMail> refused;
};

// The addresses to name for the mails that no page shows: a mail shows wherever a person holds
// one of its addresses (in EMAIL or FREEFIELD1, letter case aside); of a mail no person holds,
// its senders are named, or its recipients when it has no sender but an own address. Each
// address once, in order of first appearance. nullopt when the persons could not be read.
std::optional<std::vector<std::string>> UnassignedAddresses(WTransaction& connection,
                                                            const std::vector<ArchivedMail>& mails);

// The summary box's text, or empty when nothing is to be said: after an import of files or a
// download the user started, whenever a mail was archived, found in the archive already or left
// out for its attachments; after an automatic download only when a mail shows on no page or was
// left out for its attachments; whenever a mail of a download could not be archived (each
// named in order, the first ones listed and the rest counted). A run stopped by the journal's
// refusal is told first, with its folder and the mails not archived, whatever the source. uiText
// looks up the texts by tag.
std::string ArchiveSummaryText(const ArchiveReport& report, const std::vector<std::string>& unassigned,
                               const std::function<std::string(const std::string&)>& uiText);

}  // namespace emailarchive

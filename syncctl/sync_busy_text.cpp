// Built-in texts of the server-file busy dialog.
#include "syncctl/sync_busy_text.h"

#include "platform/win/format_message.h"

namespace syncctl {
namespace {

constexpr int kGerman = 7;

// The insert %1!s! takes the text from FormatElapsed. "ago" stands here and "vor" in the German
// text, so FormatElapsed must return the bare time span.
constexpr const char* kEnglishText =
    "Could not synchronise with server database\r\n\r\nPossible causes:\r\n- you are not connected "
    "to the network\r\n- the server database is busy\r\n\r\nThe last synchronization was %1!s! "
    "ago\r\n\r\nSelect \"ignore\" if you want to work offline with your local database. All "
    "changes will be synchronized with the Server Database later. \r\n\r\nSelect \"retry\" if you "
    "are online in the network";

constexpr const char* kGermanText =
    "Synchronisation mit Server Datenbank nicht m\u00f6glich\r\n\r\nM\u00f6gliche Ursachen:\r\n- "
    "Sie sind nicht mit dem Netzwerk verbunden\r\n- Die Server Datenbank ist besch\u00e4ftigt\r\n"
    "\r\nDie letzte Synchronisation war vor %1!s! \r\n\r\nW\u00e4hlen Sie \"Ignorieren\", wenn Sie "
    "offline mit Ihrer lokalen Datenbank arbeiten wollen. Alle \u00c4nderungen werden sp\u00e4ter "
    "mit der Server Datenbank synchronisiert.\r\n\r\nW\u00e4hlen Sie \"Wiederholen\", wenn Sie die "
    "Synchronisation nochmals versuchen wollen.";

}  // namespace

std::string FormatElapsed(double days, int primaryLanguage)
{
    const bool german = primaryLanguage == kGerman;
    // Written as a negation so that a NaN also counts as unknown, which `days <= 0.0` would let
    // through.
    if (!(days > 0.0))
        return german ? " unbekannter Zeit" : " unknown time";
    if (days < 1.0) {
        // Both values are cut off, not rounded. For 0.0625 days, hours is 1 (from 1.5) and minutes
        // is 90 - 60 = 30, which gives "01:30 hours:minutes".
        const long long hours = static_cast<long long>(days * 24.0);
        const long long minutes = static_cast<long long>(days * 1440.0) - 60 * hours;
        return win::formatMessage("%1!02d!:%2!02d!", {hours, minutes}) +
               (german ? " Stunden:Minuten" : " hours:minutes");
    }
    // Part days are dropped, so 1.9 gives "1 day" and 2.0 gives "2 days". The German plural is
    // "Tagen" because it follows "vor".
    const long long whole = static_cast<long long>(days);
    const char* unit = german ? (whole == 1 ? " Tag" : " Tagen") : (whole == 1 ? " day" : " days");
    return win::formatMessage("%1!d!", {whole}) + unit;
}

std::string BusyText(double days, int primaryLanguage)
{
    const bool german = primaryLanguage == kGerman;
    return win::formatMessage(german ? kGermanText : kEnglishText, {FormatElapsed(days, primaryLanguage)});
}

}  // namespace syncctl

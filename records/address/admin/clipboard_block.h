// The address blocks that the address page puts on the clipboard: street, post-office box and
// fax layouts, each in a German and an English form, built from one row of the page's
// clipboard query (the address joined with its default person).
#pragma once

#include "base/text/log_sink.h"

#include <optional>
#include <string>

class WQuery;

namespace addressadmin {

// The layouts by their stored number (CopyClipboardDefault); every other number is the street.
enum class ClipboardLayout { Street = 1, PostBox = 2, Fax = 3 };

ClipboardLayout ClipboardLayoutFromNumber(long number);

// One row of the clipboard query, every value trimmed of leading and trailing blanks.
struct ClipboardAddress {
    std::string companyName;
    std::string companyLine2;
    std::string salutation;
    std::string title;
    std::string firstName;
    std::string surname;
    std::string personLine2;
    std::string street;
    std::string streetZip;
    std::string city;
    std::string country;
    std::string postBox;
    std::string postBoxZip;
    std::string fax;
};

// Reads the current row of the clipboard query (columns 1 to 14 by position; NULL is empty).
ClipboardAddress ReadClipboardAddress(const WQuery& query);

// Removes the space character (only it) from both ends.
std::string TrimBlanks(std::string text);

// The person line of every layout, without its line break: German salutation, title, first name
// and surname; English salutation, first name and surname, then ", " and the title. Empty when
// the surname is empty.
std::string PersonLine(const ClipboardAddress& address, bool german);

// The block of the layout; lines end with CR LF.
std::string BuildClipboardBlock(const ClipboardAddress& address, ClipboardLayout layout, bool german);

// Runs the clipboard query (its one parameter the address id) and builds the block from its
// first row. Without a row, or when the query cannot be opened, logs the layout's failure line
// at level 1 and returns nothing. The query is closed in every case.
std::optional<std::string> LoadClipboardBlock(WQuery& query, int addressId, ClipboardLayout layout, bool german,
                                              const apptext::LogSink& log);

}  // namespace addressadmin

// Builds the clipboard blocks line by line; the German and English forms differ in the person
// line, the order of city and post code and the post-office-box word.
#include "records/address/admin/clipboard_block.h"

#include "platform/data/wquery.h"

namespace addressadmin {

namespace {

// Builds the address text for the clipboard from one query row. LoadClipboardBlock runs the query,
// ReadClipboardAddress trims its columns into a ClipboardAddress, and BuildClipboardBlock joins
// the lines for the chosen layout and language. Empty values add no line, so the block has no gaps
// except the blank lines that the English city line and the fax line put before themselves.
// PersonLine and TrimBlanks can also be used without a query.
constexpr const char* kLineBreak = "\r\n";

void addLine(std::string& block, const std::string& value)
{
    if (!value.empty())
        block += value + kLineBreak;
}

// Only a person with a surname gets a line.
void addPersonLine(std::string& block, const ClipboardAddress& a, bool german)
{
    const std::string line = PersonLine(a, german);
    if (!line.empty())
        block += line + kLineBreak;
}

// Without a city the post code is dropped too. With post code 12345 and city Berlin, the German
// line is "12345 Berlin", while the English one is "Berlin, 12345" after an empty line.
void addCityLine(std::string& block, const std::string& zip, const std::string& city, bool german)
{
    if (city.empty())
        return;
    if (german) {
        if (!zip.empty())
            block += zip + " ";
        block += city;
    } else {
        // The English block keeps an empty line between the street and the city.
        block += kLineBreak + city;
        if (!zip.empty())
            block += ", " + zip;
    }
    block += kLineBreak;
}

}  // namespace

std::string PersonLine(const ClipboardAddress& a, bool german)
{
    // The surname decides: a title or first name alone gives no line.
    if (a.surname.empty())
        return {};
    std::string line;
    if (german) {
        // Each part brings its own trailing blank, so a missing one leaves no double blank before
        // the surname.
        for (const std::string* part : {&a.salutation, &a.title, &a.firstName})
            if (!part->empty())
                line += *part + " ";
        line += a.surname;
    } else {
        // Both blanks stand even when the salutation or the first name is empty.
        line += a.salutation + " " + a.firstName + " " + a.surname;
        if (!a.title.empty())
            line += ", " + a.title;
    }
    return line;
}

ClipboardLayout ClipboardLayoutFromNumber(long number)
{
    switch (number) {
    case 2: return ClipboardLayout::PostBox;
    case 3: return ClipboardLayout::Fax;
    default: return ClipboardLayout::Street;
    }
}

std::string TrimBlanks(std::string text)
{
    // For "  a b " the first kept position is 2 and the last is 4, giving the 3 characters "a b";
    // inner blanks stay. Text made only of blanks gives an empty string.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

ClipboardAddress ReadClipboardAddress(const WQuery& query)
{
    // NULL is turned into empty text before reading, so the builders need only test for empty. The
    // numbers below must match the column order of the query.
    auto column = [&query](int number) { return TrimBlanks(query.IsNull(number) ? std::string() : query.GetString(number)); };
    ClipboardAddress a;
    a.companyName = column(1);
    a.companyLine2 = column(2);
    a.salutation = column(3);
    a.title = column(4);
    a.firstName = column(5);
    a.surname = column(6);
    a.personLine2 = column(7);
    a.street = column(8);
    a.streetZip = column(9);
    a.city = column(10);
    a.country = column(11);
    a.postBox = column(12);
    a.postBoxZip = column(13);
    a.fax = column(14);
    return a;
}

std::string BuildClipboardBlock(const ClipboardAddress& a, ClipboardLayout layout, bool german)
{
    std::string block;
    addLine(block, a.companyName);
    addLine(block, a.companyLine2);
    addPersonLine(block, a, german);
    addLine(block, a.personLine2);
    switch (layout) {
    case ClipboardLayout::Street:
        addLine(block, a.street);
        addCityLine(block, a.streetZip, a.city, german);
        addLine(block, a.country);
        break;
    case ClipboardLayout::PostBox:
        if (!a.postBox.empty())
            block += (german ? "Postfach " : "PO-Box ") + a.postBox + kLineBreak;
        addCityLine(block, a.postBoxZip, a.city, german);
        addLine(block, a.country);
        break;
    case ClipboardLayout::Fax:
        // The fax layout carries neither street, city nor country; without a fax number it ends
        // after the person lines.
        if (!a.fax.empty())
            block += std::string(kLineBreak) + "Fax: " + a.fax + kLineBreak;
        break;
    }
    return block;
}

std::optional<std::string> LoadClipboardBlock(WQuery& query, int addressId, ClipboardLayout layout, bool german,
                                              const apptext::LogSink& log)
{
    // The name only serves the log line, so a failure shows which layout was asked for.
    const char* name = layout == ClipboardLayout::PostBox ? "CopyClipboardPObox"
                       : layout == ClipboardLayout::Fax   ? "CopyClipboardFax"
                                                          : "CopyClipboardStreet";
    query.SetParameter(1, WDataValue(addressId));
    // Both failures take the same way out, and the query is closed here as well so that the caller
    // can use it again.
    if (!query.Open() || query.IsEOF()) {
        query.Close();
        apptext::writeLog(log, std::string("AddressForm::") + name + " - query open failed or no data found", 1);
        return std::nullopt;
    }
    query.MoveFirst();
    std::string block = BuildClipboardBlock(ReadClipboardAddress(query), layout, german);
    query.Close();
    return block;
}

}  // namespace addressadmin

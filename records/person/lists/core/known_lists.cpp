// The fixed table of lookup lists and the reading of a list statement's table and columns.
#include "records/person/lists/core/known_lists.h"

#include "platform/data/dialect.h"
#include "platform/win/case_fold.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <climits>

namespace listscore {

// Holds the fixed table of editable lookup lists and checks list statements against it.
// ResolveList ties the parts together: it finds the row by key, has ParseListStatement cut the
// table and column names out of the statement, and hands out the row only when all three names
// agree. The names that the list editor later puts into its writes thus come from this table and
// not from the statement. The trimming, case and number helpers serve the parser and the editors'
// checks of typed input.
const std::vector<KnownList>& KnownLists()
{
    using enum ListKind;
    // Static, so the rows stay in place until the program ends: FindKnownList and ResolveList hand
    // out pointers into this vector, and LookupListEditor keeps one. The table and column names
    // must be upper case, because ResolveList compares them with an upper-cased statement.
    static const std::vector<KnownList> lists = {
        {"groups", "KONTAKTGROUP", "GROUPID", "GROUPNAME", Groups, 0},
        {"type", "ADDRESSTYPE", "TYPEID", "TYPENAME", Plain, 11},
        {"cat", "ADDRESSCATEGORY", "CATEGORYID", "CATEGORYNAME", Plain, 12},
        {"size", "COMPANYSIZE", "SIZEID", "SIZEVALUE", Size, 13},
        {"ABC", "ABC_GROUP", "ABC_ID", "ABC_NAME", Plain, 4},
        {"branch", "BRANCHE", "BRANCHID", "BRANCHNAME", Branch, 3},
        {"interest", "INTERESTGROUP", "INTERESTGROUPID", "INTERESTNAME", Interest, 5},
        {"ccard_institut", "CCARD_INSTITUT", "CCARD_INSTITUT_ID", "CCARD_INSTITUT_NAME", Plain, 29},
        {"addr_freesel1", "ADDR_FREESELECTION1", "ADDR_FREESELECTION1_ID", "ADDR_FREESELECTION1_NAME", Plain, 34},
        {"addr_freesel2", "ADDR_FREESELECTION2", "ADDR_FREESELECTION2_ID", "ADDR_FREESELECTION2_NAME", Plain, 35},
        {"addr_freesel3", "ADDR_FREESELECTION3", "ADDR_FREESELECTION3_ID", "ADDR_FREESELECTION3_NAME", Plain, 36},
        {"area", "AREA", "AREAID", "AREANAME", Plain, 2},
        {"title", "TITLE", "TITLEID", "TITLETEXT", Title, 9},
        {"salutation", "ANREDE", "REFID", "REFTEXT", Plain, 10},
        {"function", "FUNCTIONEXTERNAL", "FUNCID", "FUNCNAME", Plain, 7},
        {"pers_freesel1", "PERS_FREESELECTION1", "PERS_FREESELECTION1_ID", "PERS_FREESELECTION1_NAME", Plain, 44},
        {"reptype", "REPORTTYPE", "TYPEID", "TYPENAME", Plain, 8},
    };
    return lists;
}

const KnownList* FindKnownList(std::string_view key)
{
    const auto& lists = KnownLists();
    // The key is compared byte for byte, so "ABC" is found and "abc" is not.
    const auto found = std::ranges::find_if(lists, [key](const KnownList& list) { return key == list.key; });
    return found == lists.end() ? nullptr : &*found;
}

std::string TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // A character other than a blank exists here, so the search from the end finds one too. For "
    // ab " first is 2, the last hit is 3 and the length is 2.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

// From pos on ("" past the end).
std::string_view from(std::string_view text, std::size_t pos)
{
    // substr throws when it starts beyond the end, so such a position gives an empty view instead.
    return pos >= text.size() ? std::string_view{} : text.substr(pos);
}

// The part before the first c (the whole text without one).
std::string before(std::string_view text, char c)
{
    return std::string(text.substr(0, text.find(c)));
}

std::u32string folded(std::string_view text)
{
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        const std::size_t length = win::decodeUtf8Step(text, pos, &code);
        if (length == 0) {
            // The added bits lie above the last Unicode code point, 0x10FFFF, so a stray byte
            // never equals a decoded character: 0xE4 becomes 0x1100E4.
            out.push_back(static_cast<unsigned char>(text[pos]) | 0x110000u);  // a stray byte as itself
            ++pos;
        } else {
            out.push_back(win::foldLower(code));
            pos += length;
        }
    }
    return out;
}

}  // namespace

StatementColumns ParseListStatement(std::string_view statement)
{
    const std::string text = AsciiUpper(statement);
    StatementColumns columns;
    // Example: "select TYPEID, TYPENAME from DBA.ADDRESSTYPE order by TYPENAME" gives the table
    // "DBA.ADDRESSTYPE", the id column "TYPEID" and the name column "TYPENAME". A part that is not
    // found stays empty and then matches no known list.
    const std::size_t fromAt = text.find("FROM");
    if (fromAt != std::string::npos)
        columns.table = before(TrimBlanks(from(text, fromAt + 4)), ' ');
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos)
        columns.idColumn = TrimBlanks(before(TrimBlanks(from(text, blank)), ','));
    const std::size_t comma = text.find(',');
    // Only a blank ends the name. Without a comma the reading starts at the beginning of the text
    // and yields its first word, such as "SELECT", which is no list's name column.
    columns.nameColumn = TrimBlanks(before(TrimBlanks(from(text, comma == std::string::npos ? 0 : comma + 1)), ' '));
    return columns;
}

const KnownList* ResolveList(std::string_view key, std::string_view statement)
{
    const KnownList* list = FindKnownList(key);
    if (!list)
        return nullptr;
    const StatementColumns columns = ParseListStatement(statement);
    std::string_view table = columns.table;
    // Only this owner is taken off; any other prefix stays in the name and makes the comparison
    // fail.
    if (table.starts_with("DBA."))
        table.remove_prefix(4);
    if (table != list->table || columns.idColumn != list->idColumn || columns.nameColumn != list->nameColumn)
        return nullptr;
    return list;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return folded(a) == folded(b);
}

long long ReadNumber(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long value = 0;
    // The cap at every digit keeps value * 10 far from overflow, however long the input is. It
    // lies one above INT_MAX so that "-2147483648" keeps its full value; without a minus sign the
    // final clamp turns 2147483648 into 2147483647.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = std::min<long long>(value * 10 + (text[pos] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

}  // namespace listscore

// The target table of the CSV import and the assignment of file columns to its rows.
#include "tools/csvimport/core/import_fields.h"

#include "tools/csvimport/core/csv_reader.h"

#include <algorithm>

namespace csvimport {

namespace {

// Holds the fixed list of database fields a CSV column can fill, and keeps track of which column
// fills which. TargetTable turns that list into ImportField rows with captions; ImportMapping
// works on such rows in targets_ and on the file's columns in columns_. SetColumns comes first,
// because it drops earlier assignments and AssignField can only find columns it has entered. An
// assignment is a copy of the target row inside the column, so the queries work out what is
// assigned or free from the two lists at each call.
struct TargetRow {
    const char* field;
    const char* table;
    const char* detailTable;
    const char* detailName;
    const char* detailId;
};

// A row is identified by field and table together: "info" stands here for both address and person.
// Rows may share a lookup table, as interestgroupid1 and interestgroupid2 do; empty strings mark a
// field without one. TargetTable keeps this order.
constexpr TargetRow kTargets[] = {
    {"customerno", "address", "", "", ""},
    {"companyname", "address", "", "", ""},
    {"areaid", "address", "area", "areaname", "areaid"},
    {"street", "address", "", "", ""},
    {"zip_street", "address", "", "", ""},
    {"postbox", "address", "", "", ""},
    {"zip_postbox", "address", "", "", ""},
    {"city", "address", "", "", ""},
    {"ccodeid", "address", "countrycode", "code", "ccodeid"},
    {"vatno", "address", "", "", ""},
    {"www", "address", "", "", ""},
    {"typeid", "address", "addresstype", "typename", "typeid"},
    {"categoryid", "address", "addresscategory", "categoryname", "categoryid"},
    {"sizeid", "address", "companysize", "sizevalue", "sizeid"},
    {"branchid", "address", "branche", "branchname", "branchid"},
    {"abc_id", "address", "abc_group", "abc_name", "abc_id"},
    {"interestgroupid1", "address", "interestgroup", "interestname", "interestgroupid"},
    {"interestgroupid2", "address", "interestgroup", "interestname", "interestgroupid"},
    {"info", "address", "", "", ""},
    {"addressline2", "address", "", "", ""},
    {"county", "address", "", "", ""},
    {"rangid", "person", "rang", "rangtext", "rangid"},
    {"funcid", "person", "functionexternal", "funcname", "funcid"},
    {"titleid", "person", "title", "titletext", "titleid"},
    {"refid", "person", "anrede", "reftext", "refid"},
    {"surname", "person", "", "", ""},
    {"firstname", "person", "", "", ""},
    {"phone1", "person", "", "", ""},
    {"phone2", "person", "", "", ""},
    {"fax", "person", "", "", ""},
    {"mobile", "person", "", "", ""},
    {"email", "person", "", "", ""},
    {"info", "person", "", "", ""},
    {"saluttext", "person", "", "", ""},
    {"freefield1", "person", "", "", ""},
    {"PERS_FREESELECTION1_ID", "person", "PERS_FREESELECTION1", "PERS_FREESELECTION1_NAME", "PERS_FREESELECTION1_ID"},
};

// Keeps at most `cut` characters, then fills with blanks up to `width`. "Straße" with 17 and 18
// has 6 characters in 7 bytes, so it gets 12 blanks; counting bytes would add one too few and
// shift the rest of the line.
std::string Padded(std::string text, std::size_t cut, std::size_t width)
{
    // Counted in characters of the UTF-8 text, so a name is never cut inside a character.
    std::size_t pos = 0, characters = 0;
    while (pos < text.size() && characters < cut) {
        // The first byte is passed whatever it is, so the loop moves on even at a stray
        // continuation byte.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        ++characters;
    }
    text.resize(pos);
    if (characters < width)
        text.append(width - characters, ' ');
    return text;
}

}  // namespace

std::vector<ImportField> TargetTable(const std::function<std::string(const std::string& tag)>& caption)
{
    std::vector<ImportField> rows;
    rows.reserve(std::size(kTargets));
    for (const TargetRow& row : kTargets) {
        ImportField field;
        field.RURFieldName = row.field;
        field.RURTableName = row.table;
        field.DetailTable = row.detailTable;
        field.DetailNameColumn = row.detailName;
        field.DetailIdColumn = row.detailId;
        const std::string tag = "import_" + field.RURTableName + "." + field.RURFieldName;
        // Without a caption function the tag itself, such as "import_address.city", becomes the
        // caption.
        field.Caption = caption ? caption(tag) : tag;
        rows.push_back(std::move(field));
    }
    return rows;
}

// A column with an empty name keeps its place too, since record values belong to columns by
// position.
void ImportMapping::SetColumns(const std::vector<std::string>& headerNames)
{
    columns_.clear();
    for (const std::string& name : headerNames) {
        ImportField column;
        column.CSVFieldName = TrimBlanks(name);
        columns_.push_back(std::move(column));
    }
}

// `columnName` must match the trimmed name SetColumns stored. With duplicate header names the
// first column is taken. An earlier assignment of the column is replaced; on false nothing has
// changed.
bool ImportMapping::AssignField(const std::string& columnName, const std::string& fieldName,
                                const std::string& tableName, int mode)
{
    auto column = std::find_if(columns_.begin(), columns_.end(),
                               [&](const ImportField& c) { return c.CSVFieldName == columnName; });
    auto target = std::find_if(targets_.begin(), targets_.end(), [&](const ImportField& t) {
        return t.RURFieldName == fieldName && t.RURTableName == tableName;
    });
    if (column == columns_.end() || target == targets_.end() || columnName.empty())
        return false;
    // Copying the target overwrites the whole column, its file name included, so the name is saved
    // first and put back afterwards.
    const std::string name = column->CSVFieldName;
    *column = *target;
    column->CSVFieldName = name;
    column->DetailMode = mode;
    return true;
}

// The column is reset but not erased, so the columns after it keep their positions. An index past
// the end is ignored.
void ImportMapping::RemoveAssignment(std::size_t columnIndex)
{
    if (columnIndex >= columns_.size())
        return;
    ImportField& column = columns_[columnIndex];
    ImportField cleared;
    cleared.CSVFieldName = column.CSVFieldName;
    cleared.Caption = column.Caption;
    column = std::move(cleared);
}

void ImportMapping::RemoveAllAssignments()
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        RemoveAssignment(i);
}

// The pointer leads into targets_ and holds only while that list is unchanged. If captions repeat,
// the first row wins.
const ImportField* ImportMapping::TargetByCaption(const std::string& caption) const
{
    auto target = std::find_if(targets_.begin(), targets_.end(), [&](const ImportField& t) { return t.Caption == caption; });
    return target == targets_.end() ? nullptr : &*target;
}

// Both names are compared; by field alone, an assigned address "info" would make the person's
// "info" look taken.
bool ImportMapping::IsTargetAssigned(const ImportField& target) const
{
    return std::any_of(columns_.begin(), columns_.end(), [&](const ImportField& c) {
        return c.RURFieldName == target.RURFieldName && c.RURTableName == target.RURTableName;
    });
}

// Looks at the field name in either table, so "info" counts as assigned whichever of the two is.
bool ImportMapping::IsFieldAssigned(const std::string& fieldName) const
{
    return std::any_of(columns_.begin(), columns_.end(), [&](const ImportField& c) { return c.RURFieldName == fieldName; });
}

std::size_t ImportMapping::AssignedCount() const
{
    return static_cast<std::size_t>(std::count_if(columns_.begin(), columns_.end(), [](const ImportField& c) { return c.IsAssigned(); }));
}

// Nameless columns are left out, as AssignField refuses an empty name.
std::vector<std::string> ImportMapping::UnassignedColumnNames() const
{
    std::vector<std::string> names;
    for (const ImportField& column : columns_)
        if (!column.IsAssigned() && !column.CSVFieldName.empty())
            names.push_back(column.CSVFieldName);
    return names;
}

// In the order of targets_; TargetByCaption leads from a caption back to its row.
std::vector<std::string> ImportMapping::FreeTargetCaptions() const
{
    std::vector<std::string> captions;
    for (const ImportField& target : targets_)
        if (!IsTargetAssigned(target))
            captions.push_back(target.Caption);
    return captions;
}

std::string ImportMapping::AssignmentLine(const ImportField& column, const std::vector<std::string>& modeTexts)
{
    // Cutting at 17 but padding to 18 leaves at least one blank before the arrow. The caption then
    // starts after 22 characters and the dash after 66, so the lines align in a fixed-width font.
    std::string line = Padded(column.CSVFieldName, 17, 18) + "--> " + Padded(column.Caption, 21, 44);
    if (column.HasDetail()) {
        line += "- ";
        // A mode without a text in `modeTexts` leaves the line ending after the dash.
        if (column.DetailMode >= 0 && static_cast<std::size_t>(column.DetailMode) < modeTexts.size())
            line += modeTexts[static_cast<std::size_t>(column.DetailMode)];
    }
    return line;
}

}  // namespace csvimport

// The target fields of the CSV import and the assignment of the file's columns to them: the
// fixed table of address and person columns (with the lookup table of each lookup field), and
// the columns of the chosen file, each assigned to a target field or not.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace csvimport {

// What the import does with a lookup value its table lacks.
enum DetailMode : int { kDetailNone = -1, kDetailInsert = 0, kDetailAsk = 1, kDetailSkip = 2 };

struct ImportField {
    std::string CSVFieldName;      // header text of the column, trimmed; empty in a target row
    std::string RURFieldName;      // target column; empty: the column is not assigned
    std::string Caption;           // the text shown for the target field
    std::string RURTableName;      // "address" or "person"
    std::string DetailTable;       // lookup table of the field's values; empty for a plain field
    std::string DetailNameColumn;  // text column of the lookup table
    std::string DetailIdColumn;    // id column of the lookup table
    int DetailMode = kDetailNone;

    bool IsAssigned() const { return !RURFieldName.empty(); }
    bool HasDetail() const { return !DetailTable.empty(); }
};

// The 36 target rows in their fixed order; captions by the lookup (tag "import_" + table + "." +
// field), empty when none is given.
std::vector<ImportField> TargetTable(const std::function<std::string(const std::string& tag)>& caption = {});

// The columns of a file with their assignments.
class ImportMapping {
public:
    explicit ImportMapping(std::vector<ImportField> targets) : targets_(std::move(targets)) {}

    const std::vector<ImportField>& Columns() const { return columns_; }
    // Replaces the columns by unassigned ones with these header names (trimmed here).
    void SetColumns(const std::vector<std::string>& headerNames);

    // Assigns the first column of that name to the target row of that field and table.
    // False, and nothing changed, when either does not exist.
    bool AssignField(const std::string& columnName, const std::string& fieldName, const std::string& tableName,
                     int mode);
    void RemoveAssignment(std::size_t columnIndex);
    void RemoveAllAssignments();

    const ImportField* TargetByCaption(const std::string& caption) const;
    bool IsTargetAssigned(const ImportField& target) const;
    bool IsFieldAssigned(const std::string& fieldName) const;
    std::size_t AssignedCount() const;

    // Names of the unassigned columns, captions of the free target rows.
    std::vector<std::string> UnassignedColumnNames() const;
    std::vector<std::string> FreeTargetCaptions() const;
    // The line of an assigned column in the fixed-pitch list of assignments.
    static std::string AssignmentLine(const ImportField& column, const std::vector<std::string>& modeTexts);

private:
    std::vector<ImportField> targets_;
    std::vector<ImportField> columns_;
};

}  // namespace csvimport

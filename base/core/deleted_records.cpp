// The rows of the records kept texts were typed for, and whether one of them is gone.
#include "base/core/deleted_records.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <string>

bool RecordRowExists(WTransaction& connection, std::string_view table, int id)
{
    if (table != "address" && table != "person" && table != "report")
        return true;
    const std::string name(table);
    WQuery read(&connection);
    read.SetSQL("select 1 from " + name + " where " + name + "id = ?");
    read.SetParameter(1, WDataValue(id));
    if (!read.Open())
        return true;
    const bool found = !read.IsEOF();
    read.Close();
    return found;
}

bool KeptForDeletedRecord(const std::vector<KeptEdit>& kept, std::string_view table, const RecordExists& exists)
{
    for (const KeptEdit& edit : kept)
        if (!exists(table, edit.recordId))
            return true;
    return false;
}

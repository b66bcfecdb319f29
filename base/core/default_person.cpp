// The default person of an address, read with a bound parameter.
#include "base/core/default_person.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

int DefaultPersonId(WTransaction& connection, int addressId)
{
    // Address 0 gets its answer without a query.
    if (addressId == 0)
        return 0;
    WQuery read(&connection);
    // The ascending order settles duplicates: if persons 7 and 12 are both flagged, only the first
    // row is read, which gives 7.
    read.SetSQL("select personid from person where addressid = ? and defaultperson = 1 order by personid");
    read.SetParameter(1, WDataValue(addressId));
    if (!read.Open() || !read.MoveFirst())
        return 0;
    const int personId = static_cast<int>(read.GetLong(1));
    read.Close();
    return personId;
}

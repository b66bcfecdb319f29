// Pointing a connection at a data source or a file.
#include "records/address/core/database_location.h"

#include "platform/data/wtransaction.h"

namespace addresscore {

void DatabaseLocation::ApplyTo(WTransaction& transaction) const {
    if (!databaseFile.empty())
        transaction.SetDatabaseFile(databaseFile);
    else
        transaction.SetDataSource(dataSource);
}

}  // namespace addresscore

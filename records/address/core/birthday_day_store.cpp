// The birthday day of one person, read from its stored birthdate and written on the connection.
#include "records/address/core/birthday_day_store.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/birthday_days.h"

#include <optional>

namespace addresscore {

// Reads the stored birthdate, works out the day relative to today and writes it back with a second
// query on the same connection. A missing person stops before the write, while a missing or
// unreadable date still writes NULL, which clears an old value.
bool StoreBirthdayDay(WTransaction& connection, std::int64_t personId, const win::SystemTime& today)
{
    const WDataValue id(static_cast<long long>(personId));
    WQuery read(&connection);
    read.SetSQL("select birthdate from person where personid = ?");
    read.SetParameter(1, id);
    if (!read.Open())
        return false;
    const bool found = !read.IsEOF();
    std::optional<int> day;
    if (found && !read.IsNull(1)) {
        // A birthday already past moves into next year: on 10 March 2023 (day 68), 5 January gives
        // 4 + 365 = 369.
        if (const std::optional<win::SystemTime> birthdate = ParseBirthdate(read.GetString(1)))
            day = RelativeBirthdayDay(birthdate->month, birthdate->day, today);
    }
    read.Close();
    if (!found)
        return false;
    WQuery write(&connection);
    write.SetSQL("update person set birthdate_day = ? where personid = ?");
    write.SetParameter(1, day ? WDataValue(*day) : WDataValue());
    write.SetParameter(2, id);
    return write.Execute();
}

}  // namespace addresscore

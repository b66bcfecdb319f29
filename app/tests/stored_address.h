// Test support for the record-move tests: two addresses of Berlin whose fields differ, and
// everything stored for one address as one text, to see that a step changed nothing of it.
#pragma once

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <string>

namespace testsupport {

// Alpha (address 1, person 11, history entry 5, follow-up 1) and Beta (address 2, person 21,
// history entry 6, follow-up 2), in place of every address there was.
inline constexpr const char* kTwoBerlinAddresses =
    "delete from nextactions; delete from report; delete from person; delete from address;"
    "insert into address (addressid, userid, groupid, companyname, city, customerno, typeid, statusnew, "
    "ccardvalid, info, datechanged) values (1, 1, 1, 'Alpha', 'Berlin', 'K-100', 1001, 0, '0125', "
    "'Info A', '2020-01-01 10:00:00');"
    "insert into address (addressid, userid, groupid, companyname, city, customerno, typeid, statusnew, "
    "ccardvalid, info, datechanged) values (2, 1, 1, 'Beta', 'Berlin', 'K-200', 1002, 1, '0226', "
    "'Info B', '2020-01-02 10:00:00');"
    "insert into person (personid, addressid, defaultperson, refid, surname, saluttext, phone1, birthdate, "
    "birthdate_remind) values (11, 1, 1, 1001, 'Ant', 'Sehr geehrter Herr Ant,', '030 1', '1975-03-14', 0);"
    "insert into person (personid, addressid, defaultperson, refid, surname, saluttext, phone1, birthdate, "
    "birthdate_remind) values (21, 2, 1, 1002, 'Cat', 'Sehr geehrte Frau Cat,', '040 2', '1980-07-01', 1);"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, "
    "reporttext) values (5, 1, 11, 1001, 1, '2024-03-01 09:30:00', '2024-03-01 09:30:00', 'Anruf A');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, "
    "reporttext) values (6, 2, 21, 1002, 1, '2024-03-02 09:30:00', '2024-03-02 09:30:00', 'Anruf B');"
    "insert into nextactions (actionid, addressid, rythm, kontaktuser, importance, dateaction, datecreated, "
    "actiontext) values (1, 1, 1, 1, 2, '2024-01-10', '2024-01-02', 'anrufen');"
    "insert into nextactions (actionid, addressid, rythm, kontaktuser, importance, dateaction, datecreated, "
    "actiontext) values (2, 2, 1, 1, 3, '2024-01-11', '2024-01-02', 'schreiben')";

// Zora (user 7 of group 9 "Vertrieb"), who may read every address but change only her own, and
// who owns Alpha (address 1 of kTwoBerlinAddresses).
inline constexpr const char* kZoraOwnsAlpha =
    "update address set userid = 7, groupid = 9 where addressid = 1;"
    "insert into kontaktgroup (groupid, groupname) values (9, 'Vertrieb');"
    "insert into kontaktuser (userid, username, rightownread, rightownedit, rightallread) "
    "values (7, 'Zora', 1, 1, 1);"
    "insert into group_user_rel (groupid, userid, primgroup) values (9, 7, 1)";

// Every column of the address's row, its persons, history entries and follow-ups.
inline std::string StoredAddress(const std::string& databaseFile, int addressId)
{
    WTransaction transaction;
    transaction.SetDatabaseFile(databaseFile);
    if (!transaction.Connect())
        return "<no database>";
    std::string all;
    for (const char* table : {"address", "person", "report", "nextactions"}) {
        WQuery columns(&transaction);
        std::string row;
        for (bool on = columns.Open(std::string("pragma table_info(") + table + ")") && columns.MoveFirst(); on;
             on = columns.MoveNext())
            row += (row.empty() ? "quote(" : " || ',' || quote(") + columns.GetString(2) + ")";
        WQuery rows(&transaction);
        all += table + std::string(":");
        for (bool on = rows.Open("select " + row + " from " + table + " where addressid = " +
                                 std::to_string(addressId)) &&
                       rows.MoveFirst();
             on; on = rows.MoveNext())
            all += " " + rows.GetString(1);
        all += "\n";
    }
    return all;
}

}  // namespace testsupport

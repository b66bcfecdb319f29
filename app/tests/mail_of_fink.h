// Test support for the e-mail page tests: one address whose person is the sender of one archived
// mail.
#pragma once

namespace testsupport {

// Holzbau Fink (address 1) and its person Fink (11, "fink@holz.de"), the sender of mail 1
// ("Erste", no text); the header fields FROM, TO and CC.
inline constexpr const char* kMailOfFink =
    "insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Holzbau Fink');"
    "insert into person (personid, addressid, defaultperson, surname, email) values (11, 1, 1, 'Fink', 'fink@holz.de');"
    "insert into EmailHeaderField values (1, 'FROM');"
    "insert into EmailHeaderField values (2, 'TO');"
    "insert into EmailHeaderField values (3, 'CC');"
    "insert into EmailAdr values (1, 'fink@holz.de');"
    "insert into email (emailid, createdate, text_ascii, subject) values (1, '2024-01-05 10:00:00', '', 'Erste');"
    "insert into EmailAdrRel values (1, 1, 1)";

}  // namespace testsupport

// The statements of the e-mail page: its nine queries, the one statement that lists the mails
// of a set of addresses, the address patterns and the delete of a mail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emailpage {

inline constexpr const char* kCompanySql =
    "SELECT  '  '||ADDRESS.COMPANYNAME CNAME\nFROM DBA.ADDRESS ADDRESS\nWHERE addressid    = ?\n";
inline constexpr const char* kMainPersonSql =
    "SELECT  '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME\nFROM DBA.PERSON PERSON\n"
    "WHERE defaultperson  = 1 AND addressid  = ?";
inline constexpr const char* kAddressListSql =
    "SELECT  PERSONID, EMAIL, FREEFIELD1, SURNAME, FIRSTNAME\nFROM DBA.PERSON PERSON\nWHERE ADDRESSID   = ?\n";
inline constexpr const char* kHeaderFieldSql =
    "SELECT  EmailHeaderField.EmailHeaderFieldID\nFROM DBA.EmailHeaderField EmailHeaderField\n"
    "WHERE EmailHeaderField.HeaderField  like ?\n";
inline constexpr const char* kCompleteAddressSql =
    "SELECT \nCompanyname,\n(select RefText from Anrede where Anrede.RefID = Person.RefID) AnredeText,\n"
    "(select TitleTextAddr from Title where Title.TitleID = Person.TitleID) TitleText,\nFirstname,\nSurname,\n"
    "Address.AddressID\nfrom Address, Person\nwhere Address.AddressID = Person.AddressID\nand PersonID = ?";
// The owner of an address, handed to the main window with a jump to that address.
inline constexpr const char* kAddressOwnerSql = "SELECT USERID, GROUPID FROM ADDRESS WHERE ADDRESSID = ?";
inline constexpr const char* kMailTextSql = "select text_ascii, text_html from email where emailid = ?";

// The EmailAdr rows of one address, without regard to case; "%", "_" and "[" of the address
// match only themselves.
std::string EmailAdrIdSql(std::string_view address);
// The persons (with their company) whose EMAIL or FREEFIELD1 holds the address anywhere; the
// address's own wildcard characters match only themselves.
std::string ContactNamesSql(std::string_view address);
// The same for all addresses of a mail in one statement (one pass over the persons), with the
// person's EMAIL and FREEFIELD1 as columns 5 and 6 so each row can be given to its addresses;
// empty when no address is given.
std::string ContactNamesSql(const std::vector<std::string>& addresses);
// Whether the text holds the address, ASCII letters without regard to case (as the statement's
// "like" compares them).
bool HoldsAddress(std::string_view text, std::string_view address);

// The mails related to any of the EmailAdr ids, each once, with their sender, recipient and
// copy lists; empty when no id is given. The ids of the header fields FROM, TO and CC.
std::string MailListSql(std::uint32_t fromId, std::uint32_t toId, std::uint32_t ccId,
                        const std::vector<std::uint32_t>& emailAdrIds);

// Deleting a mail: its relations, then its row; one unit.
std::vector<std::string> DeleteMailStatements(std::uint32_t mailId);

}  // namespace emailpage

// Statement texts of the e-mail page.
#include "email/page/core/email_page_statements.h"

#include "base/text/sql_escape.h"

#include <algorithm>

namespace emailpage {

namespace {

// Builds SQL texts for finding address rows, matching persons, listing mails and deleting a mail.
// Address texts pass through EscapeLikePattern before they are placed in a pattern, while ids are
// inserted as decimal numbers. MailListSql takes the ids that EmailAdrIdSql's query yields and
// uses this helper once for each header field. The subselect refers to email.emailid of the
// enclosing query, so it works only inside a select from Email.
std::string listOf(std::uint32_t headerFieldId, const char* alias)
{
    return "(select list (adresse) from emailadr where emailadr.emailadrid in (select emailadrid from emailadrrel "
           "where emailadrrel.emailid = email.emailid and emailadrrel.emailheaderfieldid = " +
           std::to_string(headerFieldId) + ")) " + alias;
}

}  // namespace

std::string EmailAdrIdSql(std::string_view address)
{
    // No "%" is put around the address, so the whole stored text has to match, unlike the contact
    // searches below.
    return "SELECT  EmailAdr.EmailAdrID\nFROM DBA.EmailAdr EmailAdr\nWHERE EmailAdr.Adresse   like '" +
           apptext::EscapeLikePattern(address) + "'\n";
}

std::string ContactNamesSql(std::string_view address)
{
    const std::string pattern = "'%" + apptext::EscapeLikePattern(address) + "%'";
    return "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.PERSONID\n"
           "FROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\nWHERE ( PERSON.EMAIL like " + pattern +
           "  OR PERSON.FREEFIELD1  like " + pattern + ")  AND ADDRESS.ADDRESSID   = PERSON.ADDRESSID\n";
}

std::string ContactNamesSql(const std::vector<std::string>& addresses)
{
    std::string where;
    for (const std::string& address : addresses) {
        const std::string pattern = "'%" + apptext::EscapeLikePattern(address) + "%'";
        where += std::string(where.empty() ? "" : " OR ") + "PERSON.EMAIL like " + pattern +
                 " OR PERSON.FREEFIELD1 like " + pattern;
    }
    if (where.empty())
        return {};
    // The parentheses keep the company join applied to each alternative: AND binds tighter than
    // OR, so without them most matches would be paired with every ADDRESS row.
    return "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.PERSONID, PERSON.EMAIL, "
           "PERSON.FREEFIELD1\nFROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\nWHERE ( " + where +
           ")  AND ADDRESS.ADDRESSID   = PERSON.ADDRESSID\n";
}

bool HoldsAddress(std::string_view text, std::string_view address)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // An empty address is found at the start of a non-empty text and gives true; with an empty
    // text the result is false. Letters beyond A to Z compare byte for byte.
    return std::search(text.begin(), text.end(), address.begin(), address.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

std::string MailListSql(std::uint32_t fromId, std::uint32_t toId, std::uint32_t ccId,
                        const std::vector<std::uint32_t>& emailAdrIds)
{
    std::string ids;
    for (std::uint32_t id : emailAdrIds) {
        // An id of 0 stands for no row, so {7, 0, 9} becomes "7, 9" and {0} alone yields no
        // statement.
        if (id == 0)
            continue;
        if (!ids.empty())
            ids += ", ";
        ids += std::to_string(id);
    }
    if (ids.empty())
        return {};
    // Mails are picked by membership in the id subselect, not by a join, so one linked to several
    // of the addresses still appears once.
    return "SELECT EmailID, CreateDate, Subject, " + listOf(fromId, "FROM_Field") + ", " + listOf(toId, "TO_Field") +
           ", " + listOf(ccId, "CC_Field") +
           " FROM Email WHERE emailid in (select emailadrrel.emailid from emailadrrel where emailadrid in ( " + ids +
           "))";
}

std::vector<std::string> DeleteMailStatements(std::uint32_t mailId)
{
    // The relations go first, so that none is left pointing to a deleted mail.
    return {"delete from emailadrrel where emailid = " + std::to_string(mailId),
            "delete from email where emailid = " + std::to_string(mailId)};
}

}  // namespace emailpage

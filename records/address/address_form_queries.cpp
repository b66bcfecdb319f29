// The queries of the address page's generated layer: their names, connections, cursors and
// statements, the binding of each to its connection by name and the opening of the lookup lists,
// with the class library's question whether to end the program when one of them fails.
#include "records/address/address_form.h"

#include "platform/forms/wbinding.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"
#include "records/address/core/title_lists.h"

#include <unistd.h>

#include <algorithm>

// The few head offices drive the join: with a plain join the planner reads the addresses in
// company order through the company index to save the sort, all of them even when there is
// no head office at all.
const char* const __AddressForm_Base::kHeadOfficeListSql =
    "SELECT  ADDRHEADQUARTERREL.ADDRESSID, ADDRESS.COMPANYNAME\nFROM DBA.ADDR_HEADQUARTER_REL "
    "ADDRHEADQUARTERREL CROSS JOIN DBA.ADDRESS ADDRESS\nWHERE ADDRHEADQUARTERREL.ADDRESSID  = ADDRESS.ADDRESSID\n"
    "ORDER BY ADDRESS.COMPANYNAME COLLATE LOCALE\n";

namespace {

// Prepares the page's queries, checks their connections and fills its lists. SetUpQueries has to
// run first, because it fills queryConnections_, which BindQueries walks to find queries without a
// connection. The result of BindQueries goes to OpenLookupQueries, so a query already reported
// there is neither opened nor reported again. FillMainWindowLists fills further lists from two
// queries it finds by name. Failures in these steps go through ReportLayoutFailure, which logs
// them and asks whether to end the program; if the answer is not Yes, work goes on with the next
// query.
constexpr const char* kMainConnection = "Contact::transaction_1";

// Used in two ways: withExitQuestion appends it to a reason, and the formatted messages insert it
// as their second argument.
constexpr const char* kExitQuestion = "Do you wish to exit the program?";
// The exit code of a program ended from a layout's question (0xC000013A, 8 bits here).
constexpr int kLayoutExitCode = 0xC000013A & 0xFF;

// The question after a failure, with the failure's own words in front when there are any.
std::string withExitQuestion(const std::string& reason)
{
    // An empty reason gives the question alone; otherwise a blank line separates the two, as in
    // "Disk full", an empty line, then the question.
    return reason.empty() ? std::string(kExitQuestion) : reason + "\r\n\r\n" + kExitQuestion;
}

// Returns the message of the first recorded error, or an empty string when the query recorded
// none, so callers can leave out the colon before it.
std::string firstError(const WQuery& query)
{
    const WDataErrorList& errors = query.GetErrors();
    return errors.empty() ? std::string() : errors.front().Message;
}

}  // namespace

// Gives every query its name, connection name, cursor type and statement. Nothing is opened here,
// so a connection that does not exist shows up only later, in BindQueries.
void __AddressForm_Base::SetUpQueries()
{
    // One row of the table below. The pointers refer to the page's query objects and to constant
    // text, so the table owns nothing and can go when the method returns.
    struct QuerySetup {
        WQuery* query;
        const char* name;
        const char* connection;
        const char* sql;
        WQuery::CursorType cursor;
    };
    using C = WQuery::CursorType;
    // The address display needs a PERSON row with DEFAULTPERSON = 1: without one, the address
    // yields no row even though its owner may be missing. The clipboard statement maps an empty
    // title, salutation or country to the row with id 0 of its table, so a person without a title
    // needs a TITLE row with TITLEID 0, or the whole address drops out of the result. A question
    // mark is a value the caller has to supply before opening, in the order the marks appear.
    const QuerySetup setups[] = {
        // The owner is joined outward: an address whose owner is gone is shown without an
        // owner's name, never taken for deleted.
        {&query_address_display, "AddressForm::query_address_display", kMainConnection,
         "SELECT  USERNAME, DATECREATED, DATECHANGED, AREAID, CUSTOMERNO, COMPANYNAME, TITLEID, REFID, "
         "PERSON.SURNAME, PERSON.FIRSTNAME, SALUTTEXT, STREET, POSTBOX, ZIP_POSTBOX, CCODEID, ZIP_STREET, CITY, "
         "COUNTY, VATNO, PHONE1, PHONE2, PERSON.FAX, PERSON.MOBILE, PERSON.EMAIL, WWW, TYPEID, CATEGORYID, SIZEID, "
         "HEADQUARTERID, ISHEADQUARTER, BRANCHID, INTERESTGROUPID1, INTERESTGROUPID2, ABC_ID, STATUSNEW, "
         "STATUSMAILING, STATUSACTIVE, STATUSMAILINGONCE, ADDRESS.INFO, PRIVATE, ADDRESS.ADDRESSLINE2,\n"
         "ADDRESS.BANK_ACCOUNT, ADDRESS.BANK_CODE, ADDRESS.BANK_NAME, ADDRESS.CCARD_INSTITUT_ID, "
         "ADDRESS.CCARDNUMBER, ADDRESS.CCARDVALID,  ADDRESS.ADDR_FREESELECTION1_ID, ADDRESS.ADDR_FREESELECTION2_ID, "
         "ADDRESS.ADDR_FREESELECTION3_ID, ADDRESS.FREEFIELD1, ADDRESS.FREEFIELD2, ADDRESS.FREEFIELD3,\n"
         "PERSON.PERSONID, (select groupname from kontaktgroup where kontaktgroup.groupid = address.groupid) "
         "GROUPNAME    \nFROM ADDRESS LEFT OUTER JOIN KONTAKTUSER ON ADDRESS.USERID  = KONTAKTUSER.USERID, PERSON\n"
         "WHERE \tADDRESS.ADDRESSID  = ?   \nAND \tADDRESS.ADDRESSID  = PERSON.ADDRESSID AND \n"
         "PERSON.DEFAULTPERSON  = 1\n",
         C::Dynamic},
        {&query_address_title, "AddressForm::query_address_title", kMainConnection, addresscore::kTitleListSql,
         C::Dynamic},
        {&query_address_salutation, "AddressForm::query_address_salutation", kMainConnection,
         addresscore::kSalutationListSql, C::Static},
        {&query_address_defaultpersonid, "AddressForm::query_address_defaultpersonid", kMainConnection,
         "SELECT  PERSONID\nFROM PERSON PERSON\nWHERE ADDRESSID  = ? AND DEFAULTPERSON  = 1\n", C::Static},
        {&query_address_category, "AddressForm::query_address_category", kMainConnection,
         "SELECT  ADDRESSCATEGORY.CATEGORYID, ADDRESSCATEGORY.CATEGORYNAME\nFROM DBA.ADDRESSCATEGORY "
         "ADDRESSCATEGORY\nORDER BY ADDRESSCATEGORY.CATEGORYNAME COLLATE LOCALE\n",
         C::Dynamic},
        {&query_address_headquarter, "AddressForm::query_address_headquarter", kMainConnection, kHeadOfficeListSql,
         C::Static},
        {&query_address_companysize, "AddressForm::query_address_companysize", kMainConnection,
         "SELECT  COMPANYSIZE.SIZEID, COMPANYSIZE.SIZEVALUE\nFROM DBA.COMPANYSIZE COMPANYSIZE\n"
         "ORDER BY COMPANYSIZE.SIZEVALUE\n",
         C::Static},
        {&query_address_branch, "AddressForm::query_address_branch", kMainConnection,
         "SELECT  BRANCHE.BRANCHID, BRANCHE.BRANCHNAME\nFROM DBA.BRANCHE BRANCHE\nORDER BY BRANCHE.BRANCHID\n",
         C::Static},
        {&query_address_interest, "AddressForm::query_address_interest", kMainConnection,
         "SELECT  INTERESTGROUP.INTERESTGROUPID, INTERESTGROUP.INTERESTNAME\nFROM DBA.INTERESTGROUP "
         "INTERESTGROUP\nORDER BY INTERESTGROUP.INTERESTNAME COLLATE LOCALE\n",
         C::Static},
        {&query_address_abc, "AddressForm::query_address_abc", kMainConnection,
         "SELECT  ABCGROUP.ABC_ID, ABCGROUP.ABC_NAME\nFROM DBA.ABC_GROUP ABCGROUP\nORDER BY ABCGROUP.ABC_NAME COLLATE LOCALE\n",
         C::Static},
        {&query_address_area, "AddressForm::query_address_area", kMainConnection,
         "SELECT  AREA.AREAID, AREA.AREANAME\nFROM DBA.AREA AREA\nORDER BY AREA.AREANAME COLLATE LOCALE\n", C::Static},
        {&query_address_zipcity, "AddressForm::query_address_zipcity", "Contact::transaction_zipcity",
         "SELECT  ort\nFROM orte orte\nWHERE plz   = ? and staat   like ?\n", C::Static},
        {&query_address_nextaction, "AddressForm::query_address_nextaction",
         "AddressForm::transaction_address_nextaction",
         "SELECT  date(nextactions.dateaction), nextactions.actionid, \n\t(select username from kontaktuser "
         "where userid = nextactions.kontaktuser) username  , \n\t(select groupname from kontaktgroup where "
         "groupid = nextactions.kontaktgroup) groupname\nFROM nextactions nextactions\nWHERE ( addressid  = ? )  "
         "and nextactions.datedone  is NULL\nORDER BY nextactions.dateaction\n",
         C::Static},
        {&query_address_update, "AddressForm::query_address_update", kMainConnection, "", C::Static},
        {&query_address_clipboard, "AddressForm::query_address_clipboard", kMainConnection,
         "SELECT  \n\tADDRESS.COMPANYNAME, \n\tADDRESS.ADDRESSLINE2, \n\tANREDE.REFTEXT, \n\tTITLE.TITLETEXT, "
         "\n\tPERSON.FIRSTNAME, \n\tPERSON.SURNAME, \n\tPERSON.ADDRESSLINE2, \n\tADDRESS.STREET, "
         "\n\tADDRESS.ZIP_STREET, \n\tADDRESS.CITY, \n\tCOUNTRYCODE.COUNTRY,\n\tADDRESS.POSTBOX,"
         "\n\tADDRESS.ZIP_POSTBOX,\n\tPERSON.FAX\nFROM \n\tDBA.ADDRESS ADDRESS, \n\tDBA.PERSON PERSON, "
         "\n\tDBA.TITLE TITLE, \n\tDBA.ANREDE ANREDE, \n\tDBA.COUNTRYCODE COUNTRYCODE\nWHERE \n\t"
         "address.addressid = person.addressid \n    AND (PERSON.REFID   = ANREDE.REFID OR (person.refid is "
         "NULL AND anrede.refid = 0))\n    AND (PERSON.TITLEID = TITLE.TITLEID OR (person.titleid is NULL and "
         "title.titleid = 0))  \n    AND (ADDRESS.CCODEID = COUNTRYCODE.CCODEID OR (address.ccodeid is null and "
         "countrycode.ccodeid =0))  \n    AND not PERSON.DEFAULTPERSON = 0\nAND ADDRESS.ADDRESSID = ?\n",
         C::Static},
        {&query_address_ccard_institut, "AddressForm::query_address_ccard_institut", kMainConnection,
         "SELECT  CCARDINSTITUT.CCARD_INSTITUT_ID, CCARDINSTITUT.CCARD_INSTITUT_NAME\nFROM DBA.CCARD_INSTITUT "
         "CCARDINSTITUT\nORDER BY CCARDINSTITUT.CCARD_INSTITUT_NAME COLLATE LOCALE\n",
         C::Static},
        {&query_address_selfield1, "AddressForm::query_address_selfield1", kMainConnection,
         "SELECT  ADDRFREESELECTION1.ADDR_FREESELECTION1_ID, ADDRFREESELECTION1.ADDR_FREESELECTION1_NAME\n"
         "FROM DBA.ADDR_FREESELECTION1 ADDRFREESELECTION1\nORDER BY ADDRFREESELECTION1.ADDR_FREESELECTION1_NAME COLLATE LOCALE\n",
         C::Static},
        {&query_address_selfield2, "AddressForm::query_address_selfield2", kMainConnection,
         "SELECT  ADDRFREESELECTION2.ADDR_FREESELECTION2_ID, ADDRFREESELECTION2.ADDR_FREESELECTION2_NAME\n"
         "FROM DBA.ADDR_FREESELECTION2 ADDRFREESELECTION2\nORDER BY ADDRFREESELECTION2.ADDR_FREESELECTION2_NAME COLLATE LOCALE\n",
         C::Static},
        {&query_address_selfield3, "AddressForm::query_address_selfield3", kMainConnection,
         "SELECT  ADDRFREESELECTION3.ADDR_FREESELECTION3_ID, ADDRFREESELECTION3.ADDR_FREESELECTION3_NAME\n"
         "FROM DBA.ADDR_FREESELECTION3 ADDRFREESELECTION3\nORDER BY ADDRFREESELECTION3.ADDR_FREESELECTION3_NAME COLLATE LOCALE\n",
         C::Static},
    };
    // Queries are registered in table order, which is also the order in which BindQueries checks
    // and reports them.
    for (const QuerySetup& setup : setups) {
        // This name identifies the query in the failure messages, through GetName.
        setup.query->SetName(setup.name);
        // The connection is given by name only; whether it exists is asked later through
        // GetTransaction.
        setup.query->SetTransactionName(setup.connection);
        setup.query->SetCursorType(setup.cursor);
        setup.query->SetSQL(setup.sql);
        // The connection name is kept beside the query so that BindQueries can name the connection
        // that was not found.
        queryConnections_.emplace_back(setup.query, setup.connection);
    }
}

// Lists all 19 queries of the table in SetUpQueries, in the same order; a query added there
// belongs here too. The pointers refer to objects of the page, so they must not be deleted or kept
// longer than the page.
std::vector<WQuery*> __AddressForm_Base::AllQueries()
{
    return {&query_address_display,      &query_address_title,          &query_address_salutation,
            &query_address_defaultpersonid, &query_address_category,    &query_address_headquarter,
            &query_address_companysize,  &query_address_branch,         &query_address_interest,
            &query_address_abc,          &query_address_area,           &query_address_zipcity,
            &query_address_nextaction,   &query_address_update,         &query_address_clipboard,
            &query_address_ccard_institut, &query_address_selfield1,    &query_address_selfield2,
            &query_address_selfield3};
}

// Names the 13 queries whose rows fill lists and which are opened without values being supplied.
// The other six are left out: the display, default person, city, next action and clipboard queries
// wait for values such as the address id, and the update query is not a list. The order here is
// the order of opening.
std::vector<WQuery*> __AddressForm_Base::LookupQueries()
{
    return {&query_address_title,       &query_address_salutation, &query_address_category,
            &query_address_headquarter, &query_address_companysize, &query_address_branch,
            &query_address_interest,    &query_address_abc,       &query_address_area,
            &query_address_ccard_institut, &query_address_selfield1, &query_address_selfield2,
            &query_address_selfield3};
}

// Shared end of every failure in this group. It returns unless the user answers Yes, so callers
// must be able to carry on without the query.
void __AddressForm_Base::ReportLayoutFailure(const char* caption, const std::string& text)
{
    // Logged before the question is shown, so the record exists even if the user then ends the
    // program.
    LogLayoutFailure(std::string(caption) + ": " + text);
    // No is the default, so a hasty Enter (or a run nobody watches) does not end the program.
    const int answer = WMessageBox::Message(this, caption, text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    // _exit ends the process at once, without running destructors or exit handlers. The code is
    // the lowest byte of 0xC000013A, that is 0x3A or 58.
    if (answer == IDYES)
        ::_exit(kLayoutExitCode);
}

// Returns the queries that have no connection, for OpenLookupQueries to pass over. An empty result
// means that all of them are bound.
std::vector<WQuery*> __AddressForm_Base::BindQueries()
{
    std::vector<WQuery*> unbound;
    for (const auto& [query, connection] : queryConnections_) {
        // A query that has its connection needs nothing more here.
        if (query->GetTransaction())
            continue;
        unbound.push_back(query);
        // Each unbound query raises its own question. If Contact::transaction_1 cannot be found,
        // the 17 queries that name it are reported one after another, as long as the user keeps
        // answering No.
        ReportLayoutFailure("Query Warning", win::formatMessage("Query cannot find transaction '%1'. %2",
                                                                {connection, std::string(kExitQuestion)}));
    }
    return unbound;
}

// Expects the result of BindQueries, and so must run after it. A list whose query fails is left
// unfilled, while the remaining queries are still opened.
void __AddressForm_Base::OpenLookupQueries(const std::vector<WQuery*>& unbound)
{
    for (WQuery* query : LookupQueries()) {
        if (std::find(unbound.begin(), unbound.end(), query) != unbound.end())
            continue;  // reported when it was bound
        if (!query->Open()) {
            // Read straight after the failed opening, while the query still holds the errors of
            // that attempt.
            const std::string error = firstError(*query);
            // The text names the query and adds the error if there is one, for example "Automatic
            // open of query failed. AddressForm::query_address_abc: " and the error's message,
            // followed by a blank line and the question.
            ReportLayoutFailure("Query AutoOpen Warning",
                                "Automatic open of query failed. " +
                                    withExitQuestion(query->GetName() + (error.empty() ? "" : ": " + error)));
            continue;
        }
        // Filling comes only after a successful opening, since the rows for the bound controls
        // come from the open query.
        FillBoundLists(this, *query);
    }
}

// These two queries are not among the page's own, so they are missing from queryConnections_ and
// are looked up by their full names each time.
void __AddressForm_Base::FillMainWindowLists()
{
    for (const char* name : {"Contact::query_countrycode", "Contact::query_types"}) {
        WQuery* query = WQuery::Find(name);
        if (!query) {
            // A missing query is reported with its name and skipped; the other one is still tried.
            ReportLayoutFailure("Database Components Warning",
                                win::formatMessage("Cannot find component '%1'. %2", {name, std::string(kExitQuestion)}));
            continue;
        }
        // A query that is already open is used as it stands and not opened again. One opened here
        // is left open afterwards.
        if (!query->IsOpen() && !query->Open()) {
            // The message is built as in OpenLookupQueries, but with the name that was searched
            // for.
            const std::string error = firstError(*query);
            ReportLayoutFailure("Query AutoOpen Warning",
                                "Automatic open of query failed. " +
                                    withExitQuestion(std::string(name) + (error.empty() ? "" : ": " + error)));
            continue;
        }
        // Fills this page's controls only, although the query itself can be in use elsewhere.
        FillBoundLists(this, *query);
    }
}

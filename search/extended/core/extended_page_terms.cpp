// The term tables of the extended search pages: address, person, history (one "has_report"
// detail term with a nested group membership), follow-up (one "has_nextaction" detail term)
// and the owner and date page.
#include "search/extended/core/extended_page_terms.h"

#include "base/ui/ui_text.h"
#include "search/terms/search_term_checkbox.h"
#include "search/terms/search_term_combobox.h"
#include "search/terms/search_term_hasdetail.h"
#include "search/terms/search_term_textbox.h"

#include <functional>
#include <memory>

namespace extsearch {

// Uses find because the method is const and an unknown name must not be entered into the map. The
// dynamic_cast turns a control of another kind into null as well. Date boxes are fetched through
// this method too, since TermMaker::Date calls it, so a control registered for a date box has to
// be a TextControl.
TextControl* PageControls::Text(const std::string& name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : dynamic_cast<TextControl*>(it->second);
}

// Same lookup with the cast to ListControl: a known name whose control is no list gives null just
// like an unknown one, so the kind in TermControlsOf and the method used by the term table have to
// agree.
ListControl* PageControls::List(const std::string& name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : dynamic_cast<ListControl*>(it->second);
}

// Same lookup for check boxes. The null goes straight into the term's constructor, so a misspelt
// control name raises no error here; its condition is simply left out of the search.
CheckControl* PageControls::Check(const std::string& name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : dynamic_cast<CheckControl*>(it->second);
}

namespace {

using K = ControlKind;

// Looks the text up at the moment a term is built and returns it as a std::string, so a caller can
// extend it, as the interest captions do with "_1" and "_2".
std::string T(const char* tag)
{
    return GetUiText(tag);
}

// Makes terms over a page's controls and hands each to where it belongs (the collection or a
// detail term) right after it is configured.
struct TermMaker {
    // Held by reference, so the PageControls object must outlive the maker. The makers in this
    // code live no longer than one AddPageTerms call.
    const PageControls& controls;
    // Takes over the term and returns a non-owning pointer to it. List, Text and Has cast that
    // pointer back to the type they created without a check, so the function must return the very
    // object it was given, not a wrapper or a copy.
    std::function<SearchTermBase*(std::unique_ptr<SearchTermBase>)> add;

    // Builds a drop-down condition on the column or SQL expression in `field`. The returned term
    // lets the caller put a second column under the same list, as the interest condition does.
    SearchTermComboBox* List(const char* name, const char* control, const std::string& caption, const char* field,
                             const char* table) const
    {
        auto term = std::make_unique<SearchTermComboBox>(controls.List(control), name, caption, field, table);
        return static_cast<SearchTermComboBox*>(add(std::move(term)));
    }
    SearchTermTextBox* Text(const char* name, const char* control, const std::string& caption, const char* field,
                            int matchType = SearchTermTextBox::StartsWith) const
    {
        auto term = std::make_unique<SearchTermTextBox>(controls.Text(control), name, caption, field);
        // Set while `term` still owns the object: the move in the next line leaves the local
        // pointer empty.
        term->SetMatchType(matchType);
        return static_cast<SearchTermTextBox*>(add(std::move(term)));
    }
    // Text with the other match type: "client" becomes '%client%' and is found in the middle of a
    // text, while the default turns "Meier" into 'Meier%' and needs it at the start.
    SearchTermTextBox* Contains(const char* name, const char* control, const std::string& caption,
                                const char* field) const
    {
        return Text(name, control, caption, field, SearchTermTextBox::Contains);
    }
    // Takes a text tag where List, Text and Has take a finished caption, and returns nothing, so a
    // flag condition stays on its one column.
    void Flag(const char* name, const char* control, const char* captionTag, const char* field) const
    {
        add(std::make_unique<SearchTermCheckBox>(controls.Check(control), name, T(captionTag), field));
    }
    // Returns the term because several callers go on to configure it: has_street and has_phone add
    // columns and choose how they are joined, the linked-file and open follow-up conditions negate
    // it.
    SearchTermHasValue* Has(const char* name, const char* control, const std::string& caption,
                            const char* field) const
    {
        auto term = std::make_unique<SearchTermHasValue>(controls.Check(control), name, caption, field);
        return static_cast<SearchTermHasValue*>(add(std::move(term)));
    }
    // A lower bound from 00:00 of its day, or an upper bound through the whole of its day.
    void Date(const char* name, const char* control, const char* captionTag, const char* field, bool upper) const
    {
        auto term = std::make_unique<SearchTermDateTextBox>(controls.Text(control), name, T(captionTag), field);
        // Direction and clock time have to be chosen together. With these settings an upper bound
        // typed as 05032024 gives <= '2024-03-05 23:59:59.999', so a row stamped 23:59:30 on that
        // day is still inside; a lower bound typed as 08032024 gives >= '2024-03-08'.
        term->SetMatchType(upper ? SearchTermDateTextBox::OnOrBefore : SearchTermDateTextBox::OnOrAfter);
        term->SetTime(upper ? "23:59" : "00:00");
        term->SetCalendarDay(true);
        add(std::move(term));
    }
};

// The order of the calls is the order of the terms in the collection, and with it the order of the
// conditions in words. The first argument is the name FindTerm looks for, such as "city" or "lkz",
// so renaming a term breaks its callers even when the control keeps its name.
void addAddressTerms(const TermMaker& m)
{
    m.List("lkz", "cb_searchext2addr_lkz", T("searchext2addr_lkz"), "address.ccodeid", "countrycode");
    m.List("type", "cb_searchext2addr_type", T("searchext2addr_type"), "address.typeid", "addresstype");
    m.List("category", "cb_searchext2addr_category", T("searchext2addr_category"), "address.categoryid",
           "addresscategory");
    m.List("companysize", "cb_searchext2addr_companysize", T("searchext2addr_companysize"), "address.sizeid",
           "companysize");
    m.List("branch", "cb_searchext2addr_branch", T("searchext2addr_branch"), "address.branchid", "branche");
    m.List("abc", "cb_searchext2addr_abc", T("searchext2addr_abc"), "address.abc_id", "abc_group");
    m.List("area", "cb_searchext2addr_area", T("searchext2addr_area"), "address.areaid", "area");
    m.List("selfield1", "cb_searchext2addr_selfield1", T("searchext2addr_selfield1"),
           "address.addr_freeselection1_id", "addr_freeselection1");
    m.List("selfield2", "cb_searchext2addr_selfield2", T("searchext2addr_selfield2"),
           "address.addr_freeselection2_id", "addr_freeselection2");
    m.List("selfield3", "cb_searchext2addr_selfield3", T("searchext2addr_selfield3"),
           "address.addr_freeselection3_id", "addr_freeselection3");
    const std::string interest = T("searchext2addr_interest");
    // One list asks for its key in two columns, and a match in either is enough: key 3 finds an
    // address with interestgroupid1 = 3 and also one with interestgroupid2 = 3. The suffixes keep
    // the two captions apart in the condition's words.
    m.List("interest", "cb_searchext2addr_interest", interest + "_1", "address.interestgroupid1", "interestgroup")
        ->AddField("address.interestgroupid2", interest + "_2");
    m.Text("customerno", "tb_searchext2addr_customerno", T("searchext2addr_customerno"), "address.customerno");
    m.Text("street", "tb_searchext2addr_street", T("searchext2addr_street"), "address.street");
    m.Text("zip_street", "tb_searchext2addr_zip", T("searchext2addr_zip"), "address.zip_street");
    m.Text("city", "tb_searchext2addr_city", T("searchext2addr_city"), "address.city");
    m.Text("county", "tb_searchext2addr_county", T("searchext2addr_county"), "address.county");
    m.Text("vatno", "tb_searchext2addr_vatno", T("searchext2addr_vatno"), "address.vatno");
    // The text tag ends in upper-case WWW while the control name has it in lower case; has_www
    // further down shares this tag.
    m.Text("www", "tb_searchext2addr_www", T("searchext2addr_WWW"), "address.www");
    m.Text("textfield1", "tb_searchext2addr_textfield1", T("searchext2addr_textfield1"), "address.freefield1");
    m.Text("textfield2", "tb_searchext2addr_textfield2", T("searchext2addr_textfield2"), "address.freefield2");
    m.Text("textfield3", "tb_searchext2addr_textfield3", T("searchext2addr_textfield3"), "address.freefield3");
    // The typed text may start either of the two columns. No operator is set here, and the words
    // for "Meier" join both halves with "or".
    m.Text("company", "tb_searchext2addr_company", T("searchext2addr_company"), "address.companyname")
        ->AddField("address.addressline2", T("searchext2addr_company2"));
    // A free text is searched for the value at any position, unlike the columns above, which have
    // to start with it.
    m.Contains("addressinfo", "tb_searchext2addr_addressinfo", T("searchext2addr_addrinfo"), "address.info");
    m.Flag("status_new", "ch_searchext2addr_status_new", "searchext2addr_status_new", "address.statusnew");
    m.Flag("status_active", "ch_searchext2addr_status_active", "searchext2addr_status_active",
           "address.statusactive");
    m.Flag("status_mailing", "ch_searchext2addr_status_mailing", "searchext2addr_status_mailing",
           "address.statusmailing");
    m.Flag("status_mailonce", "ch_searchext2addr_status_mailonce", "searchext2addr_status_mailonce",
           "address.statusmailingonce");
    // Asks whether the column holds something at all, independently of the text typed for the same
    // column: an address whose vatno is NULL is not found.
    m.Has("has vatno", "ch_searchext2addr_has_vatno", T("searchext2addr_vatno"), "address.vatno");
    m.Has("has_www", "ch_searchext2addr_has_www", T("searchext2addr_WWW"), "address.www");
    m.Has("has_textfield1", "ch_searchext2addr_has_text1", T("searchext2addr_textfield1"), "address.freefield1");
    m.Has("has_textfield2", "ch_searchext2addr_has_text2", T("searchext2addr_textfield2"), "address.freefield2");
    m.Has("has_textfield3", "ch_searchext2addr_has_text3", T("searchext2addr_textfield3"), "address.freefield3");
    SearchTermHasValue* street =
        m.Has("has_street", "ch_searchext2addr_has_street", T("searchext2addr_street"), "address.street");
    street->AddField("address.zip_street", T("searchext2addr_zip"));
    street->AddField("address.city", T("searchext2addr_city"));
    // With "and" the box asks for a complete postal address: one with a street and a city but no
    // zip_street is left out. The telephone box of the person page joins its columns the other
    // way, with "or".
    street->SetOperator("and");
}

// Works like addAddressTerms, on columns of the person table. These conditions stand directly in
// the search, so they test the same person that the query returns.
void addPersonTerms(const TermMaker& m)
{
    m.List("rank", "cb_searchext2pers_rank", T("searchext2pers_rank"), "person.rangid", "rang");
    m.List("function", "cb_searchext2pers_function", T("searchext2pers_function"), "person.funcid",
           "functionexternal");
    m.List("selfield4", "cb_searchext2pers_selfield4", T("searchext2pers_selfield4"),
           "person.pers_freeselection1_id", "pers_freeselection1");
    m.List("title", "cb_searchext2pers_title", T("searchext2pers_title"), "person.titleid", "title");
    // The field is an SQL expression, not a column, and the item's key is the number it is
    // compared with. Day, month and year are separate conditions: day 29 with month 2 finds
    // everyone born on a 29 February, whatever the year.
    m.List("birthdate.day", "cb_searchext2pers_birthdate_day", T("searchext2pers_birthdate_day2"),
           "DAY(person.birthdate)", "");
    m.List("birthdate.month", "cb_searchext2pers_birthdate_month", T("searchext2pers_birthdate_month2"),
           "MONTH(person.birthdate)", "");
    m.List("birthdate.year", "cb_searchext2pers_birthdate_year", T("searchext2pers_birthdate_year2"),
           "YEAR(person.birthdate)", "");
    m.Flag("maincontact", "ch_searchext2pers_maincontact", "searchext2pers_maincontact", "person.defaultperson");
    m.Has("has_email", "ch_searchext2pers_has_email", T("searchext2pers_email"), "person.email");
    m.Has("has_fax", "ch_searchext2pers_has_fax", T("searchext2pers_fax"), "person.fax");
    m.Has("has_textfield4", "ch_searchext2pers_has_textfield4", T("searchext2pers_textfield4"), "person.freefield1");
    // One number is enough: a person with phone1 and phone2 NULL and a mobile number is found.
    // Without the added columns the box would overlook that person.
    SearchTermHasValue* phones =
        m.Has("has_phone", "ch_searchext2pers_has_phone", T("searchext2pers_phone1"), "person.phone1");
    phones->AddField("person.phone2", T("searchext2pers_phone2"));
    phones->AddField("person.mobile", T("searchext2pers_mobile"));
    phones->SetOperator("or");
    m.Text("addressline2", "tb_searchext2pers_addressline2", T("searchext2pers_addressline2"),
           "person.addressline2");
    m.Text("firstname", "tb_searchext2pers_firstname", T("searchext2pers_firstname"), "person.firstname");
    m.Text("surname", "tb_searchext2pers_surname", T("searchext2pers_surname"), "person.surname");
    m.Text("email", "tb_searchext2pers_email", T("searchext2pers_email"), "person.email");
    m.Text("fax", "tb_searchext2pers_fax", T("searchext2pers_fax"), "person.fax");
    m.Text("textfield4", "tb_searchext2pers_textfield4", T("searchext2pers_textfield4"), "person.freefield1");
    // Searches the same three columns as has_phone, so "0171" finds a person who has that number
    // as mobile alone. The two lists of columns should change together.
    SearchTermTextBox* phone =
        m.Text("phone", "tb_searchext2pers_phone", T("searchext2pers_phone1"), "person.phone1");
    phone->AddField("person.phone2", T("searchext2pers_phone2"));
    phone->AddField("person.mobile", T("searchext2pers_mobile"));
    m.Contains("personinfo", "tb_searchext2pers_personinfo", T("searchext2pers_persinfo"), "person.info");
}

// A detail term: "key in (select detailKey from table where ...)".
std::unique_ptr<SearchTermHasDetail> detailTerm(const char* name, const char* captionTag, const char* key,
                                                const char* detailKey, const char* table)
{
    // Returns the detail term unattached, so that the caller can fill it first. `key` is a column
    // of the surrounding query and `detailKey` one of `table`; for a nested term the surrounding
    // query is itself a sub-select, which is why has_user_in_group has report.userid as its key.
    auto term = std::make_unique<SearchTermHasDetail>();
    term->SetName(name);
    term->SetCaption(T(captionTag));
    term->SetKeyField(key);
    term->SetDetailKeyField(detailKey);
    term->SetTable(table);
    return term;
}

// Makes a maker that puts its terms inside the detail term instead of the collection.
TermMaker into(const PageControls& controls, SearchTermHasDetail& detail)
{
    // The lambda refers to the detail term itself, not to the unique_ptr that owns it, so handing
    // the pointer on does not invalidate it. It may be called only while the detail term exists.
    return {controls, [&detail](std::unique_ptr<SearchTermBase> term) { return detail.AddTerm(std::move(term)); }};
}

// Gathers the page's conditions in one sub-select, so they have to hold for the same report. A
// person with one report by user 2 of type 1 and another by user 3 of type 2 is not found for user
// 3 with type 1, which separate sub-selects would wrongly accept.
void addReportTerms(const PageControls& controls, SearchTermCollection& collection)
{
    auto report = detailTerm("has_report", "searchext2rep_report", "person.personid", "personid", "report");
    const TermMaker m = into(controls, *report);
    m.List("rep.user", "cb_searchext2rep_user", T("searchext2rep_user"), "report.userid", "kontaktuser");
    m.List("rep.reptype", "cb_searchext2rep_reptype", T("searchext2rep_reptype"), "report.typeid", "reporttype");
    // A second level: the report's writer has to be among the users of the chosen group. For group
    // 9, which holds user 4, the persons with a report written by user 4 are found.
    auto inGroup =
        detailTerm("has_user_in_group", "searchext2rep_ingroup", "report.userid", "userid", "group_user_rel");
    into(controls, *inGroup)
        .List("rep.group", "cb_searchext2rep_group", T("searchext2rep_group"), "group_user_rel.groupid",
              "kontaktgroup");
    // The nested term is filled before this line because the move empties `inGroup`. Its place
    // among the calls also sets its place among the conditions of the report.
    report->AddTerm(std::move(inGroup));
    m.Contains("reportinfo", "tb_searchext2rep_reportinfo", T("searchext2rep_repinfo"), "report.reporttext");
    m.Contains("filename", "tb_searchext2rep_filename", T("searchext2rep_filename"), "report.filename");
    m.Has("has filename", "ch_searchext2rep_has_file", T("searchext2rep_has_file"), "report.filename");
    m.Has("has attached file", "ch_searchext2rep_has_attachedfile", T("searchext2rep_has_attachedfile"),
          "report.attachment");
    // A linked file: a file name and no stored attachment, both read from one box.
    m.Has("has filename2", "ch_searchext2rep_has_linkedfile", T("searchext2rep_has_file"), "report.filename");
    // The same box feeds this term and the one before it, so one tick adds both conditions. A
    // report with file name a.doc and attachment NULL passes; one with b.pdf and a stored
    // attachment fails here. The distinct names let FindTerm tell the pairs of file conditions
    // apart.
    m.Has("has attached file2", "ch_searchext2rep_has_linkedfile", T("searchext2rep_has_attachedfile"),
          "report.attachment")
        ->SetNegated(true);
    // Two boxes bound one column and share one caption; the last argument alone tells them apart.
    // An empty box adds no bound, so the range may stay open at either end. RefusedDateText later
    // picks its wording from the same direction.
    m.Date("reportcreateafter", "tb_searchext2rep_createafter", "searchext2rep_created", "report.datecreated", false);
    m.Date("reportcreatebefore", "tb_searchext2rep_createbefore", "searchext2rep_created", "report.datecreated", true);
    m.Date("reportchangeafter", "tb_searchext2rep_changeafter", "searchext2rep_changed", "report.datechanged", false);
    m.Date("reportchangebefore", "tb_searchext2rep_changebefore", "searchext2rep_changed", "report.datechanged",
           true);
    // Handed over last, when its conditions are complete; `report` is empty afterwards. The term
    // is added even if nothing has been entered, and then restricts nothing: persons without a
    // report remain in the result.
    collection.AddTerm(std::move(report));
}

// The sub-select is tied to address.addressid, not to a person, so one matching follow-up brings
// in all persons of that address. As on the history page, the conditions have to meet in one row.
void addNextActionTerms(const PageControls& controls, SearchTermCollection& collection)
{
    auto next =
        detailTerm("has_nextaction", "searchext2next_nextaction", "address.addressid", "addressid", "nextactions");
    const TermMaker m = into(controls, *next);
    m.List("nextactions.user", "cb_searchext2next_user", T("searchext2next_user"), "nextactions.kontaktuser",
           "kontaktuser");
    m.List("nextactions.group", "cb_searchext2next_group", T("searchext2next_group"), "nextactions.kontaktgroup",
           "kontaktgroup");
    m.List("nextactions.nexttype", "cb_searchext2next_nexttype", T("searchext2next_nexttype"), "nextactions.rythm",
           "nextactionrythm");
    m.List("nextactions.importance", "cb_searchext2next_importance", T("searchext2next_importance"),
           "nextactions.importance", "nextactionimport");
    // The dotted first arguments are term names and need not be columns: "nextactions.info" reads
    // nextactions.actiontext, and "nextactions.after" reads nextactions.dateaction.
    m.Contains("nextactions.info", "tb_searchext2next_nextinfo", T("searchext2next_nextinfo"),
               "nextactions.actiontext");
    // Ticked: the follow-up has no completion date (not-null test alone, negated).
    SearchTermHasValue* open = m.Has("has nextaction", "ch_searchext2next_has_uncompleted",
                                     T("searchext2next_has_datedone"), "nextactions.datedone");
    // The generated test is "not ... is null" followed by "is not true". For datedone NULL the
    // inner part is false, so the whole is true and the follow-up counts as open; with a
    // completion date it turns false.
    open->SetNegated(true);
    open->SetCheckEmpty(false);
    // The range applies to the same follow-up as the open test. With April 2024 entered, an open
    // follow-up of 10 April matches, while one finished in April and an open one of 20 May do not
    // combine into a match.
    m.Date("nextactions.after", "tb_searchext2next_after", "searchext2next_created", "nextactions.dateaction", false);
    m.Date("nextactions.before", "tb_searchext2next_before", "searchext2next_created", "nextactions.dateaction", true);
    collection.AddTerm(std::move(next));
}

// These terms sit directly in the collection, so a refused date on this page is named by its own
// caption, without the name of a detail term in front.
void addMiscTerms(const TermMaker& m)
{
    m.List("address.user", "cb_searchext2misc_user", T("searchext2misc_user"), "address.userid", "kontaktuser");
    m.List("address.group", "cb_searchext2misc_group", T("searchext2misc_group"), "address.groupid", "kontaktgroup");
    m.Date("addresscreateafter", "tb_searchext2misc_createafter", "searchext2misc_created", "address.datecreated",
           false);
    m.Date("addresscreatebefore", "tb_searchext2misc_createbefore", "searchext2misc_created", "address.datecreated",
           true);
    m.Date("addresschangeafter", "tb_searchext2misc_changeafter", "searchext2misc_changed", "address.datechanged",
           false);
    m.Date("addresschangebefore", "tb_searchext2misc_changebefore", "searchext2misc_changed", "address.datechanged",
           true);
}

}  // namespace

// The names here must equal those used by the add functions above, letter for letter: a control
// that is listed but not read has no effect, and one that is read but not listed gives null and
// drops its condition. The vectors are built on the first call and live until the program ends, so
// the reference stays valid.
const std::vector<TermControlSpec>& TermControlsOf(Page page)
{
    // This is the order in which the controls are created, which is independent of the order of
    // the terms: customerno leads here, while addAddressTerms begins with the lkz list.
    static const std::vector<TermControlSpec> address = {
        {"tb_searchext2addr_customerno", K::Text}, {"tb_searchext2addr_company", K::Text},
        {"tb_searchext2addr_street", K::Text},     {"ch_searchext2addr_has_street", K::Check},
        {"cb_searchext2addr_lkz", K::List},        {"tb_searchext2addr_zip", K::Text},
        {"tb_searchext2addr_city", K::Text},       {"tb_searchext2addr_vatno", K::Text},
        {"ch_searchext2addr_has_vatno", K::Check}, {"tb_searchext2addr_www", K::Text},
        {"ch_searchext2addr_has_www", K::Check},   {"ch_searchext2addr_status_new", K::Check},
        {"ch_searchext2addr_status_active", K::Check}, {"ch_searchext2addr_status_mailing", K::Check},
        {"ch_searchext2addr_status_mailonce", K::Check}, {"tb_searchext2addr_addressinfo", K::Text},
        {"cb_searchext2addr_type", K::List},       {"cb_searchext2addr_category", K::List},
        {"cb_searchext2addr_companysize", K::List}, {"cb_searchext2addr_branch", K::List},
        {"cb_searchext2addr_interest", K::List},   {"cb_searchext2addr_abc", K::List},
        {"cb_searchext2addr_area", K::List},       {"tb_searchext2addr_textfield1", K::Text},
        {"ch_searchext2addr_has_text1", K::Check}, {"ch_searchext2addr_has_text2", K::Check},
        {"tb_searchext2addr_textfield2", K::Text}, {"tb_searchext2addr_textfield3", K::Text},
        {"ch_searchext2addr_has_text3", K::Check}, {"cb_searchext2addr_selfield1", K::List},
        {"cb_searchext2addr_selfield2", K::List},  {"cb_searchext2addr_selfield3", K::List},
        {"tb_searchext2addr_county", K::Text},
    };
    static const std::vector<TermControlSpec> person = {
        {"tb_searchext2pers_firstname", K::Text},  {"tb_searchext2pers_surname", K::Text},
        {"tb_searchext2pers_email", K::Text},      {"ch_searchext2pers_has_email", K::Check},
        {"tb_searchext2pers_phone", K::Text},      {"ch_searchext2pers_has_phone", K::Check},
        {"tb_searchext2pers_fax", K::Text},        {"ch_searchext2pers_has_fax", K::Check},
        {"tb_searchext2pers_textfield4", K::Text}, {"ch_searchext2pers_has_textfield4", K::Check},
        {"tb_searchext2pers_personinfo", K::Text}, {"cb_searchext2pers_rank", K::List},
        {"cb_searchext2pers_function", K::List},   {"cb_searchext2pers_selfield4", K::List},
        {"cb_searchext2pers_title", K::List},      {"ch_searchext2pers_maincontact", K::Check},
        {"cb_searchext2pers_birthdate_day", K::List}, {"cb_searchext2pers_birthdate_month", K::List},
        {"cb_searchext2pers_birthdate_year", K::List}, {"tb_searchext2pers_addressline2", K::Text},
    };
    // Date boxes have a kind of their own for whoever creates the controls, although the terms
    // fetch them as text. The linked-file box is listed once even though two terms read it.
    static const std::vector<TermControlSpec> report = {
        {"tb_searchext2rep_createafter", K::Date},  {"tb_searchext2rep_createbefore", K::Date},
        {"tb_searchext2rep_changeafter", K::Date},  {"tb_searchext2rep_changebefore", K::Date},
        {"cb_searchext2rep_user", K::List},         {"cb_searchext2rep_group", K::List},
        {"cb_searchext2rep_reptype", K::List},      {"tb_searchext2rep_filename", K::Text},
        {"ch_searchext2rep_has_file", K::Check},    {"ch_searchext2rep_has_attachedfile", K::Check},
        {"ch_searchext2rep_has_linkedfile", K::Check}, {"tb_searchext2rep_reportinfo", K::Text},
    };
    static const std::vector<TermControlSpec> next = {
        {"ch_searchext2next_has_uncompleted", K::Check}, {"tb_searchext2next_after", K::Date},
        {"tb_searchext2next_before", K::Date},     {"cb_searchext2next_user", K::List},
        {"cb_searchext2next_group", K::List},      {"cb_searchext2next_importance", K::List},
        {"cb_searchext2next_nexttype", K::List},   {"tb_searchext2next_nextinfo", K::Text},
    };
    static const std::vector<TermControlSpec> misc = {
        {"cb_searchext2misc_user", K::List},        {"cb_searchext2misc_group", K::List},
        {"tb_searchext2misc_createafter", K::Date}, {"tb_searchext2misc_createbefore", K::Date},
        {"tb_searchext2misc_changeafter", K::Date}, {"tb_searchext2misc_changebefore", K::Date},
    };
    switch (page) {
    case Page::Address: return address;
    case Page::Person: return person;
    case Page::Report: return report;
    case Page::NextAction: return next;
    case Page::Misc: break;
    }
    // Reached for Misc, whose case breaks out of the switch, so the function has a return on every
    // path.
    return misc;
}

// Expects the page's controls to be registered already, since the terms look them up at once and
// keep what they get. Values may be entered later, but the controls have to live as long as the
// terms in the collection.
void AddPageTerms(Page page, SearchTermCollection& collection, const PageControls& controls)
{
    // Serves the pages whose terms go straight into the collection. The history and follow-up
    // pages get the collection itself, because they first need a sink of their own inside a detail
    // term.
    const TermMaker toCollection{controls, [&collection](std::unique_ptr<SearchTermBase> term) {
                                     return collection.AddTerm(std::move(term));
                                 }};
    // A new page needs a case here and in TermControlsOf. Without one here it would add no terms,
    // and its inputs would have no effect.
    switch (page) {
    case Page::Address: addAddressTerms(toCollection); break;
    case Page::Person: addPersonTerms(toCollection); break;
    case Page::Report: addReportTerms(controls, collection); break;
    case Page::NextAction: addNextActionTerms(controls, collection); break;
    case Page::Misc: addMiscTerms(toCollection); break;
    }
}

}  // namespace extsearch

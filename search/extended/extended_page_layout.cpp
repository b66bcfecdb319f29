// The control tables of the five extended search pages (494 x 230 dialog units each): the
// left half holds the text boxes and date ranges, the right half the lookup lists and notes.
#include "search/extended/extended_page_layout.h"

#include <string_view>

namespace extsearch {

namespace {

using K = LayoutKind;

// Each of these small builders fills one kind of entry and leaves the other fields at the defaults
// of the entry type, so a table row states just what its control needs. The suffix is optional:
// entry 104 on the address page passes ":", while its neighbours rely on the empty default.
LayoutEntry label(int id, const char* name, WRect rect, const char* tag, const char* suffix = "")
{
    // Designated initializers have to follow the order in which the fields are declared.
    // Reordering the fields of LayoutEntry therefore stops these builders from compiling instead
    // of silently mixing up their values.
    return {.kind = K::Label, .id = id, .name = name, .rect = rect, .textTag = tag, .suffix = suffix};
}
// A title differs from a label in its kind alone and takes no suffix. Titles head the groups of
// rows within a half.
LayoutEntry title(int id, const char* name, WRect rect, const char* tag)
{
    return {.kind = K::Title, .id = id, .name = name, .rect = rect, .textTag = tag};
}
// Produces an ordinary label whose text has a fixed time in front. The time comes before the tag
// in the parameter list, and both are plain strings, so swapping them would still compile. The
// time strings end in a space because nothing here puts one between the prefix and the tag's text.
LayoutEntry timeLabel(int id, const char* name, WRect rect, const char* time, const char* tag)
{
    return {.kind = K::Label, .id = id, .name = name, .rect = rect, .textTag = tag, .prefix = time};
}
// Leaving out the limit stores 0 in the entry, as the street, zip and city boxes do. Other boxes
// pass 64 or 120.
LayoutEntry text(int id, const char* name, WRect rect, int limit = 0)
{
    return {.kind = K::Text, .id = id, .name = name, .rect = rect, .textLimit = limit};
}
LayoutEntry date(int id, const char* name, WRect rect)
{
    return {.kind = K::Date, .id = id, .name = name, .rect = rect};
}
// The query is given by name; its SQL, where the page supplies it, stands in the page's query
// table. The columns are two result columns joined by a semicolon, the key first and the shown
// text second, as in "SIZEID;SIZEVALUE". They must match column names in the SELECT. Lists without
// a query, such as the birth date ones, leave both null.
LayoutEntry list(int id, const char* name, WRect rect, const char* query = nullptr, const char* columns = nullptr)
{
    return {.kind = K::List, .id = id, .name = name, .rect = rect, .listQuery = query, .listColumns = columns};
}
// A check beside a text box shares its row: it starts at x 180, right of a box that ends at 176,
// and sits one unit lower. The street box at y 42 covers 42 to 54, and its check at y 43 is 10
// high, ending at 53.
LayoutEntry check(int id, const char* name, WRect rect, const char* tag)
{
    return {.kind = K::Check, .id = id, .name = name, .rect = rect, .textTag = tag};
}
// The button refers to its date box by control name, not by id. Renaming a box means changing the
// target as well; dateRow avoids a mismatch by passing one name to both.
LayoutEntry dateButton(int id, const char* name, WRect rect, const char* box)
{
    return {.kind = K::DateButton, .id = id, .name = name, .rect = rect, .target = box};
}
// The target is the name of the list the button belongs to, repeated by hand in the page tables.
// It has to be spelled exactly like the name in the matching list entry on the same page.
LayoutEntry clearButton(int id, const char* name, WRect rect, const char* combo)
{
    return {.kind = K::ClearButton, .id = id, .name = name, .rect = rect, .target = combo};
}

// Rows of the left half: a label, then its box from x 80; rows of the right half from x 250,
// their boxes from x 330.
WRect leftLabel(int y) { return {5, y + 2, 73, 9}; }
// The label is lowered by 2 so that its 9 units lie within the 12 of the box beside it: for y 14
// it covers 16 to 25, the box 14 to 26. It ends at x 328, just short of the boxes at 330.
WRect rightLabel(int y) { return {250, y + 2, 78, 9}; }
// The height of 120 is far more than the 14 units between rows, so the rectangles of neighbouring
// lists overlap on purpose. As with a Windows combo box, it has to include the room for the opened
// list. rightList(14) reaches down to 134, across the rows below it, and shrinking it to the row
// height would leave no space for the choices.
WRect rightList(int y) { return {330, y, 160, 120}; }

// The user and group lists appear on the report, next action and misc pages under these same two
// names. They carry the general prefix rather than a page's own, and none of the page query tables
// holds SQL for them.
constexpr const char* kUsers = "SearchExtended2::query_searchext2_user";
constexpr const char* kGroups = "SearchExtended2::query_searchext2_group";

// Builds the address page in one expression: the title, a null date message tag because the page
// has no date boxes, the controls, and the SQL for the queries that belong to this page. The
// country code and type lists name queries of Contact instead, so they have no row in the query
// table.
PageLayout address()
{
    // Common start of the page's query names. With it, own("abc") yields
    // "SearchExtended2Address::query_searchext2addr_abc".
    const char* q = "SearchExtended2Address::query_searchext2addr_";
    auto own = [q](const char* list) { return std::string(q) + list; };
    // These names must be static because the entries receive their c_str() pointers, which would
    // dangle after the return if the strings were locals. Using the same string for the list entry
    // and for its row in the query table also keeps the two spellings identical, which the lookup
    // by name depends on.
    static const std::string category = own("category"), size = own("companysize"), branch = own("branch"),
                             interest = own("interest"), abc = own("abc"), area = own("area"), sel1 = own("selfield1"),
                             sel2 = own("selfield2"), sel3 = own("selfield3");
    // A list in the order of its shown texts sorts them in the language's order.
    auto lookup = [](const char* table, const char* alias, const char* key, const char* shown, const char* order) {
        // Both arguments are character pointers, so comparing them directly would compare
        // addresses; the string_view makes it compare the text. For AREA the order and the shown
        // column are both AREANAME, which gives true. For BRANCHE the order is BRANCHID and the
        // shown column BRANCHNAME, which gives false, so that list is sorted by its key without a
        // collation.
        const bool byText = std::string_view(order) == shown;
        // Table and alias are separate because some differ: ABC_GROUP is read under the alias
        // ABCGROUP, and the columns are qualified with the alias. The first call in the query
        // table yields "SELECT  ADDRESSCATEGORY.CATEGORYID, ADDRESSCATEGORY.CATEGORYNAME", then
        // the FROM line and "ORDER BY ADDRESSCATEGORY.CATEGORYNAME COLLATE LOCALE", each on its
        // own line.
        return std::string("SELECT  ") + alias + "." + key + ", " + alias + "." + shown + "\nFROM DBA." + table + " "
               + alias + "\nORDER BY " + alias + "." + order + (byText ? " COLLATE LOCALE" : "") + "\n";
    };
    // Positions come from the rectangles, not from the order of entries or their ids, so rows can
    // be added at the end: entries 168 to 170 fill y 70 and 84, between rows listed much earlier.
    // Ids have gaps but must stay unique within the page. The row at y 56 is the tightest: zip box
    // from x 80 to 130, city label from 134 to 160, city box from 162 to 240.
    return {
        "SearchExtended2Address",
        nullptr,
        {
            title(101, "lbl_searchext2addr_addr", {5, 4, 200, 9}, "searchext2addr_addr"),
            label(102, "lbl_searchext2addr_customerno", leftLabel(14), "searchext2addr_customerno"),
            text(103, "tb_searchext2addr_customerno", {80, 14, 160, 12}, 120),
            label(104, "lbl_searchext2addr_company", leftLabel(28), "searchext2addr_company", ":"),
            text(105, "tb_searchext2addr_company", {80, 28, 160, 12}, 120),
            label(106, "lbl_searchext2addr_street", leftLabel(42), "searchext2addr_street"),
            text(107, "tb_searchext2addr_street", {80, 42, 96, 12}),
            check(108, "ch_searchext2addr_has_street", {180, 43, 62, 10}, "searchext2addr_has_street"),
            label(109, "lbl_searchext2addr_plz", leftLabel(56), "searchext2addr_plz"),
            list(110, "cb_searchext2addr_lkz", {80, 70, 50, 120}, "Contact::query_countrycode", "CCODEID;CODE"),
            text(111, "tb_searchext2addr_zip", {80, 56, 50, 12}),
            text(112, "tb_searchext2addr_city", {162, 56, 78, 12}),
            label(113, "lbl_searchext2addr_vatno", leftLabel(98), "searchext2addr_vatno"),
            text(114, "tb_searchext2addr_vatno", {80, 98, 96, 12}),
            check(115, "ch_searchext2addr_has_vatno", {180, 99, 62, 10}, "searchext2addr_has_vatno"),
            label(116, "lbl_searchext2addr_www", leftLabel(112), "searchext2addr_WWW"),
            text(117, "tb_searchext2addr_www", {80, 112, 96, 12}),
            check(118, "ch_searchext2addr_has_www", {180, 113, 62, 10}, "searchext2addr_has_www"),
            title(119, "lbl_searchext2addr_status", {5, 130, 200, 9}, "searchext2addr_status"),
            check(120, "ch_searchext2addr_status_new", {5, 142, 115, 10}, "searchext2addr_status_new"),
            check(121, "ch_searchext2addr_status_active", {125, 142, 117, 10}, "searchext2addr_status_active"),
            check(122, "ch_searchext2addr_status_mailing", {5, 154, 115, 10}, "searchext2addr_status_mailing"),
            check(123, "ch_searchext2addr_status_mailonce", {125, 154, 117, 10}, "searchext2addr_status_mailonce"),
            title(124, "lbl_searchext2addr_info", {5, 170, 200, 9}, "searchext2addr_info"),
            label(125, "lbl_searchext2addr_addrinfo", leftLabel(182), "searchext2addr_addrinfo"),
            text(126, "tb_searchext2addr_addressinfo", {80, 182, 160, 12}, 64),
            title(127, "lbl_searchext2addr_classification", {250, 4, 200, 9}, "searchext2addr_classification"),
            label(128, "lbl_searchext2addr_type", rightLabel(14), "searchext2addr_type"),
            list(129, "cb_searchext2addr_type", rightList(14), "Contact::query_types", "TYPEID;TYPENAME"),
            label(130, "lbl_searchext2addr_category", rightLabel(28), "searchext2addr_category"),
            list(131, "cb_searchext2addr_category", rightList(28), category.c_str(), "CATEGORYID;CATEGORYNAME"),
            label(132, "lbl_searchext2addr_companysize", rightLabel(42), "searchext2addr_companysize"),
            list(133, "cb_searchext2addr_companysize", rightList(42), size.c_str(), "SIZEID;SIZEVALUE"),
            label(134, "lbl_searchext2addr_branch", rightLabel(56), "searchext2addr_branch"),
            list(135, "cb_searchext2addr_branch", rightList(56), branch.c_str(), "BRANCHID;BRANCHNAME"),
            label(136, "lbl_searchext2addr_interest", rightLabel(70), "searchext2addr_interest", ":"),
            list(137, "cb_searchext2addr_interest", rightList(70), interest.c_str(), "INTERESTGROUPID;INTERESTNAME"),
            label(138, "lbl_searchext2addr_abc", rightLabel(84), "searchext2addr_abc"),
            list(139, "cb_searchext2addr_abc", rightList(84), abc.c_str(), "ABC_ID;ABC_NAME"),
            label(140, "lbl_searchext2addr_area", rightLabel(98), "searchext2addr_area"),
            list(141, "cb_searchext2addr_area", rightList(98), area.c_str(), "AREAID;AREANAME"),
            title(142, "lbl_searchext2addr_morefields", {250, 116, 200, 9}, "searchext2addr_morefields"),
            label(143, "lbl_searchext2addr_textfield1", rightLabel(128), "searchext2addr_textfield1"),
            text(144, "tb_searchext2addr_textfield1", {330, 128, 96, 12}, 64),
            check(145, "ch_searchext2addr_has_text1", {430, 129, 60, 10}, "searchext2addr_has_text1"),
            label(146, "lbl_searchext2addr_textfield2", rightLabel(142), "searchext2addr_textfield2"),
            check(147, "ch_searchext2addr_has_text2", {430, 143, 60, 10}, "searchext2addr_has_text2"),
            text(148, "tb_searchext2addr_textfield2", {330, 142, 96, 12}, 64),
            label(150, "lbl_searchext2addr_textfield3", rightLabel(156), "searchext2addr_textfield3"),
            text(152, "tb_searchext2addr_textfield3", {330, 156, 96, 12}, 64),
            check(155, "ch_searchext2addr_has_text3", {430, 157, 60, 10}, "searchext2addr_has_text3"),
            label(157, "lbl_searchext2addr_selfield1", rightLabel(170), "searchext2addr_selfield1"),
            list(158, "cb_searchext2addr_selfield1", rightList(170), sel1.c_str(),
                 "ADDR_FREESELECTION1_ID;ADDR_FREESELECTION1_NAME"),
            label(160, "lbl_searchext2addr_selfield2", rightLabel(184), "searchext2addr_selfield2"),
            list(161, "cb_searchext2addr_selfield2", rightList(184), sel2.c_str(),
                 "ADDR_FREESELECTION2_ID;ADDR_FREESELECTION2_NAME"),
            label(162, "lbl_searchext2addr_selfield3", rightLabel(198), "searchext2addr_selfield3"),
            list(163, "cb_searchext2addr_selfield3", rightList(198), sel3.c_str(),
                 "ADDR_FREESELECTION3_ID;ADDR_FREESELECTION3_NAME"),
            label(167, "label_searchext2_city", {134, 58, 26, 9}, "searchext2addr_city"),
            label(168, "lbl_searchext2addr_lkz", leftLabel(70), "searchext2addr_lkz"),
            label(169, "lbl_searchext2addr_county", leftLabel(84), "searchext2addr_county"),
            text(170, "tb_searchext2addr_county", {80, 84, 160, 12}, 64),
        },
        {
            {category, lookup("ADDRESSCATEGORY", "ADDRESSCATEGORY", "CATEGORYID", "CATEGORYNAME", "CATEGORYNAME")},
            {size, lookup("COMPANYSIZE", "COMPANYSIZE", "SIZEID", "SIZEVALUE", "SIZEVALUE")},
            {area, lookup("AREA", "AREA", "AREAID", "AREANAME", "AREANAME")},
            {abc, lookup("ABC_GROUP", "ABCGROUP", "ABC_ID", "ABC_NAME", "ABC_NAME")},
            {interest, lookup("INTERESTGROUP", "INTERESTGROUP", "INTERESTGROUPID", "INTERESTNAME", "INTERESTNAME")},
            {branch, lookup("BRANCHE", "BRANCHE", "BRANCHID", "BRANCHNAME", "BRANCHID")},
            {sel1, lookup("ADDR_FREESELECTION1", "ADDRFREESELECTION1", "ADDR_FREESELECTION1_ID",
                          "ADDR_FREESELECTION1_NAME", "ADDR_FREESELECTION1_NAME")},
            {sel2, lookup("ADDR_FREESELECTION2", "ADDRFREESELECTION2", "ADDR_FREESELECTION2_ID",
                          "ADDR_FREESELECTION2_NAME", "ADDR_FREESELECTION2_NAME")},
            {sel3, lookup("ADDR_FREESELECTION3", "ADDRFREESELECTION3", "ADDR_FREESELECTION3_ID",
                          "ADDR_FREESELECTION3_NAME", "ADDR_FREESELECTION3_NAME")},
        },
    };
}

// Like the address page, this one has no date entries and so passes a null date message tag. The
// birth date is chosen from three separate lists for day, month and year, which have neither a
// query nor columns in this table.
PageLayout person()
{
    // Static for the same reason as on the address page: the entries keep pointers into these
    // strings. The last one is called titles because a local named title would hide the title()
    // builder used in the table below.
    static const std::string rank = "SearchExtended2Person::query_searchext2pers_rank",
                             function = "SearchExtended2Person::query_searchext2pers_function",
                             sel4 = "SearchExtended2Person::query_searchext2pers_selfield4",
                             titles = "SearchExtended2Person::query_searchext2pers_title";
    // The birth date block uses two levels: small headings at y 88 and their lists at y 100, side
    // by side from x 330, 374 and 418. The row at y 42 is listed last, with ids 143 and 144. In
    // the query table, rank is ordered by RANGVALUE, a column that is not selected, so its texts
    // appear in the order of that value; the other three lists sort by their shown text in the
    // language's order.
    return {
        "SearchExtended2Person",
        nullptr,
        {
            title(101, "lbl_searchext2pers_pers", {5, 4, 200, 9}, "searchext2pers_pers"),
            label(102, "lbl_searchext2pers_firstname", leftLabel(14), "searchext2pers_firstname"),
            text(103, "tb_searchext2pers_firstname", {80, 14, 160, 12}, 64),
            label(104, "lbl_searchext2pers_surname", leftLabel(28), "searchext2pers_surname"),
            text(105, "tb_searchext2pers_surname", {80, 28, 160, 12}, 64),
            title(106, "lbl_searchext2pers_contact", {5, 60, 200, 9}, "searchext2pers_contact"),
            label(107, "lbl_searchext2pers_email", leftLabel(72), "searchext2pers_email"),
            text(108, "tb_searchext2pers_email", {80, 72, 96, 12}, 64),
            check(109, "ch_searchext2pers_has_email", {180, 73, 62, 10}, "searchext2pers_has_email"),
            label(110, "lbl_searchext2pers_phone", leftLabel(86), "searchext2pers_phone"),
            text(111, "tb_searchext2pers_phone", {80, 86, 96, 12}, 64),
            check(112, "ch_searchext2pers_has_phone", {180, 87, 62, 10}, "searchext2pers_has_phone"),
            label(113, "lbl_searchext2pers_fax", leftLabel(100), "searchext2pers_fax"),
            text(114, "tb_searchext2pers_fax", {80, 100, 96, 12}, 64),
            check(115, "ch_searchext2pers_has_fax", {180, 101, 62, 10}, "searchext2pers_has_fax"),
            label(116, "lbl_searchext2pers_textfield4", leftLabel(114), "searchext2pers_textfield4"),
            text(117, "tb_searchext2pers_textfield4", {80, 114, 96, 12}, 64),
            check(118, "ch_searchext2pers_has_textfield4", {180, 115, 62, 10}, "searchext2pers_has_textfield4"),
            title(119, "lbl_searchext2pers_info", {5, 132, 200, 9}, "searchext2pers_info"),
            label(120, "lbl_searchext2pers_persinfo", leftLabel(144), "searchext2pers_persinfo"),
            text(121, "tb_searchext2pers_personinfo", {80, 144, 160, 12}, 64),
            title(122, "lbl_searchext2pers_classification", {250, 4, 200, 9}, "searchext2pers_classification"),
            label(123, "lbl_searchext2pers_rank", rightLabel(14), "searchext2pers_rank"),
            list(124, "cb_searchext2pers_rank", rightList(14), rank.c_str(), "RANGID;RANGTEXT"),
            label(125, "lbl_searchext2pers_function", rightLabel(28), "searchext2pers_function"),
            list(126, "cb_searchext2pers_function", rightList(28), function.c_str(), "FUNCID;FUNCNAME"),
            label(127, "lbl_searchext2pers_selfield4", rightLabel(42), "searchext2pers_selfield4"),
            list(128, "cb_searchext2pers_selfield4", rightList(42), sel4.c_str(),
                 "PERS_FREESELECTION1_ID;PERS_FREESELECTION1_NAME"),
            label(129, "lbl_searchext2pers_title", rightLabel(56), "searchext2pers_title"),
            list(130, "cb_searchext2pers_title", rightList(56), titles.c_str(), "TITLEID;TITLETEXT"),
            check(132, "ch_searchext2pers_maincontact", {330, 72, 160, 10}, "searchext2pers_maincontact"),
            label(136, "lbl_searchext2pers_birthdate", rightLabel(100), "searchext2pers_birthdate"),
            label(137, "lbl_searchext2pers_birthdate_day", {330, 88, 40, 9}, "searchext2pers_birthdate_day"),
            list(138, "cb_searchext2pers_birthdate_day", {330, 100, 40, 150}),
            label(139, "lbl_searchext2pers_birthdate_month", {374, 88, 40, 9}, "searchext2pers_birthdate_month"),
            list(140, "cb_searchext2pers_birthdate_month", {374, 100, 40, 150}),
            label(141, "lbl_searchext2pers_birthdate_year", {418, 88, 50, 9}, "searchext2pers_birthdate_year"),
            list(142, "cb_searchext2pers_birthdate_year", {418, 100, 50, 150}),
            label(143, "lbl_searchext2pers_addressline2", leftLabel(42), "searchext2pers_addressline2"),
            text(144, "tb_searchext2pers_addressline2", {80, 42, 160, 12}, 64),
        },
        {
            {function, "SELECT  FUNCTIONEXTERNAL.FUNCID, FUNCTIONEXTERNAL.FUNCNAME\nFROM DBA.FUNCTIONEXTERNAL "
                       "FUNCTIONEXTERNAL\nORDER BY FUNCTIONEXTERNAL.FUNCNAME COLLATE LOCALE\n"},
            {titles, "SELECT  TITLE.TITLEID, TITLE.TITLETEXT\nFROM DBA.TITLE TITLE\nORDER BY TITLE.TITLETEXT COLLATE LOCALE\n"},
            {rank, "SELECT  RANG.RANGID, RANG.RANGTEXT\nFROM DBA.RANG RANG\nORDER BY RANG.RANGVALUE\n"},
            {sel4, "SELECT  PERSFREESELECTION1.PERS_FREESELECTION1_ID, PERSFREESELECTION1.PERS_FREESELECTION1_NAME\n"
                   "FROM DBA.PERS_FREESELECTION1 PERSFREESELECTION1\nORDER BY "
                   "PERSFREESELECTION1.PERS_FREESELECTION1_NAME COLLATE LOCALE\n"},
        },
    };
}

// A date row: "after"/"before" label, the date box, its button and the time label.
void dateRow(std::vector<LayoutEntry>& entries, int y, int labelId, const char* labelName, const char* labelTag,
             int boxId, const char* boxName, int buttonId, const char* buttonName, int timeId, const char* timeName,
             const char* time, const char* timeTag)
{
    // The four parts share the left half without touching: label from x 5 to 53, box from 55 to
    // 115, button from 117 to 133, time from 137 to 237. Widening one means moving those to its
    // right.
    entries.push_back(label(labelId, labelName, {5, y + 2, 48, 9}, labelTag));
    // The box takes y unchanged; the other three are placed relative to it.
    entries.push_back(date(boxId, boxName, {55, y, 60, 12}));
    // The button is 14 high against 12 for the box, so it starts one unit higher to stay centred:
    // for y 28 it covers 27 to 41. Callers therefore space these rows 16 apart. The next button
    // then starts at 43, whereas the 14 used for plain text rows would make the buttons touch.
    entries.push_back(dateButton(buttonId, buttonName, {117, y - 1, 16, 14}, boxName));
    // The caller supplies the time, "00:00 " in an after row and "23:59 " in a before row, so the
    // two labels of a range show it running from the start of the first day to the end of the
    // last. This is display text; the date box holds no time from here.
    entries.push_back(timeLabel(timeId, timeName, {137, y + 2, 100, 9}, time, timeTag));
}

// Assembled step by step rather than as one braced table, because dateRow appends four entries at
// a time. The page has date boxes and so names a text tag for an invalid date.
PageLayout report()
{
    // Static, since entry 121 keeps a pointer to its characters after this function has returned.
    static const std::string types = "SearchExtended2Report::query_searchext2rep_reptype";
    PageLayout page{"SearchExtended2Report", "searchext2rep_dateinvalid", {}, {}};
    // This has to be a reference: a copy would collect the entries and leave those of the returned
    // page empty.
    auto& e = page.entries;
    e.push_back(title(101, "lbl_searchext2rep_rep", {5, 4, 200, 9}, "searchext2rep_rep"));
    e.push_back(label(102, "lbl_searchext2rep_createtimeframe", {5, 16, 237, 9}, "searchext2rep_createtimeframe"));
    // The ids are passed in the order label, box, button, time. The button ids on this page come
    // from a later block, 132 to 135, so they do not continue the numbering of their row: here it
    // is 103, 104, 132, 105.
    dateRow(e, 28, 103, "lbl_searchext2rep_createafter", "searchext2rep_after", 104, "tb_searchext2rep_createafter", 132,
            "btn_searchext2rep_createafter", 105, "lbl_searchext2rep_createtimeafter", "00:00 ", "searchext2rep_time");
    dateRow(e, 44, 106, "lbl_searchext2rep_createbefore", "searchext2rep_before", 107, "tb_searchext2rep_createbefore",
            133, "btn_searchext2rep_createbefore", 108, "lbl_searchext2rep_createtimebefore", "23:59 ",
            "searchext2rep_time");
    e.push_back(label(109, "lbl_searchext2rep_changetimeframe", {5, 62, 237, 9}, "searchext2rep_changetimeframe"));
    // The change dates repeat the two rows of the creation dates 46 units lower, with their own
    // control names and ids but the same text tags for after, before and time.
    dateRow(e, 74, 110, "lbl_searchext2rep_changeafter", "searchext2rep_after", 111, "tb_searchext2rep_changeafter", 134,
            "btn_searchext2rep_changeafter", 112, "lbl_searchext2rep_changetimeafter", "00:00 ", "searchext2rep_time");
    dateRow(e, 90, 113, "lbl_searchext2rep_changebefore", "searchext2rep_before", 114, "tb_searchext2rep_changebefore",
            135, "btn_searchext2rep_changebefore", 115, "lbl_searchext2rep_changetimebefore", "23:59 ",
            "searchext2rep_time");
    e.push_back(label(116, "lbl_searchext2rep_user", leftLabel(110), "searchext2rep_user"));
    e.push_back(list(117, "cb_searchext2rep_user", {80, 110, 140, 120}, kUsers, "USERID;USERNAME"));
    // Sits right of the list, which ends at x 220, and one unit above its top at y 110, so that
    // the taller button is centred on the row just like a date button.
    e.push_back(clearButton(136, "btn_searchext2rep_clearuser", {224, 109, 16, 14}, "cb_searchext2rep_user"));
    e.push_back(label(118, "lbl_searchext2rep_group", leftLabel(126), "searchext2rep_group"));
    e.push_back(list(119, "cb_searchext2rep_group", {80, 126, 140, 120}, kGroups, "GROUPID;GROUPNAME"));
    e.push_back(label(120, "lbl_searchext2rep_reptype", leftLabel(142), "searchext2rep_reptype"));
    e.push_back(list(121, "cb_searchext2rep_reptype", {80, 142, 140, 120}, types.c_str(), "TYPEID;TYPENAME"));
    e.push_back(title(122, "lbl_searchext2rep_files", {250, 4, 200, 9}, "searchext2rep_files"));
    e.push_back(label(123, "lbl_searchext2rep_filename", rightLabel(14), "searchext2rep_filename"));
    e.push_back(text(124, "tb_searchext2rep_filename", {330, 14, 160, 12}));
    e.push_back(check(125, "ch_searchext2rep_has_file", {330, 30, 160, 10}, "searchext2rep_has_file"));
    e.push_back(check(126, "ch_searchext2rep_has_attachedfile", {330, 42, 160, 10}, "searchext2rep_has_attachedfile"));
    e.push_back(check(127, "ch_searchext2rep_has_linkedfile", {330, 54, 160, 10}, "searchext2rep_has_linkedfile"));
    e.push_back(title(128, "lbl_searchext2rep_info", {250, 72, 200, 9}, "searchext2rep_info"));
    e.push_back(label(129, "lbl_searchext2rep_repinfo", rightLabel(84), "searchext2rep_repinfo"));
    e.push_back(text(130, "tb_searchext2rep_reportinfo", {330, 84, 160, 12}));
    // A label may also hold a block of running text. This one covers y 120 to 220, which leaves 10
    // units to the page's lower edge at 230; moving the block further down or enlarging it has to
    // stay within that.
    e.push_back(label(137, "lbl_searchext2rep_explanation", {250, 120, 240, 100}, "searchext2rep_explanation"));
    e.push_back(title(138, "lbl_searchext2rep_exptitle", {250, 106, 240, 9}, "searchext2rep_exptitle"));
    // The assignment replaces the whole query table, so further queries of this page belong inside
    // these braces and not in a second assignment. The row uses the same string as entry 121.
    page.queries = {{types, "SELECT  REPORTTYPE.TYPEID, REPORTTYPE.TYPENAME\nFROM DBA.REPORTTYPE REPORTTYPE\n"
                            "ORDER BY REPORTTYPE.TYPENAME COLLATE LOCALE\n"}};
    return page;
}

// Follows the same pattern as the report page, with one date range instead of two. Its own two
// lists differ from those of the other pages in having a second set of columns for English.
PageLayout nextAction()
{
    static const std::string types = "SearchExtended2NextAction::query_searchext2next_nexttype",
                             importance = "SearchExtended2NextAction::query_searchext2next_importance";
    PageLayout page{"SearchExtended2NextAction", "searchext2next_dateinvalid", {}, {}};
    auto& e = page.entries;
    e.push_back(title(101, "lbl_searchext2next_next", {5, 4, 200, 9}, "searchext2next_next"));
    e.push_back(check(102, "ch_searchext2next_has_uncompleted", {5, 16, 237, 10}, "searchext2next_has_uncompleted"));
    e.push_back(label(103, "lbl_searchext2next_timeframe", {5, 32, 237, 9}, "searchext2next_timeframe"));
    // Here the button ids are 126 and 127, again outside the run of the row's other ids, 104 to
    // 109.
    dateRow(e, 44, 104, "lbl_searchext2next_after", "searchext2next_after", 105, "tb_searchext2next_after", 126,
            "btn_searchext2next_after", 106, "lbl_searchext2next_timeafter", "00:00 ", "searchext2next_time");
    dateRow(e, 60, 107, "lbl_searchext2next_before", "searchext2next_before", 108, "tb_searchext2next_before", 127,
            "btn_searchext2next_before", 109, "lbl_searchext2next_timebefore", "23:59 ", "searchext2next_time");
    e.push_back(label(110, "lbl_searchext2next_userinfo", {5, 80, 237, 9}, "searchext2next_userinfo"));
    e.push_back(label(111, "lbl_searchext2next_user", leftLabel(92), "searchext2next_user"));
    e.push_back(list(112, "cb_searchext2next_user", {80, 92, 140, 120}, kUsers, "USERID;USERNAME"));
    e.push_back(label(113, "lbl_searchext2next_group", leftLabel(108), "searchext2next_group"));
    e.push_back(list(114, "cb_searchext2next_group", {80, 108, 140, 120}, kGroups, "GROUPID;GROUPNAME"));
    e.push_back(label(115, "lbl_searchext2next_importance", leftLabel(124), "searchext2next_importance"));
    // The importance levels and repetitions name themselves in both languages.
    e.push_back(list(116, "cb_searchext2next_importance", {80, 124, 140, 120}, importance.c_str(), "importance;text_d"));
    // Changes the entry appended just before, so it must directly follow that push_back; an entry
    // inserted between them would receive the English columns instead. The key column is the same
    // in both settings, and only the text column changes from text_d to text_e.
    e.back().englishListColumns = "importance;text_e";
    e.push_back(label(117, "lbl_searchext2next_nexttype", leftLabel(140), "searchext2next_nexttype"));
    e.push_back(list(118, "cb_searchext2next_nexttype", {80, 140, 140, 120}, types.c_str(), "rythmid;text_d"));
    // Also tied to the line above it. The key keeps the spelling rythmid, which is the column name
    // used in the SELECT.
    e.back().englishListColumns = "rythmid;text_e";
    e.push_back(title(119, "lbl_searchext2next_info", {250, 4, 200, 9}, "searchext2next_info"));
    e.push_back(label(120, "lbl_searchext2next_nextinfo", rightLabel(14), "searchext2next_nextinfo"));
    e.push_back(text(121, "tb_searchext2next_nextinfo", {330, 14, 160, 12}, 64));
    // The three clear buttons are added after the lists they serve and tied to them by name alone.
    // Their y values, 123, 139 and 91, are each one less than that of their list, so moving a list
    // means moving its button too.
    e.push_back(clearButton(124, "btn_searchext2next_clearimportance", {224, 123, 16, 14}, "cb_searchext2next_importance"));
    e.push_back(clearButton(125, "btn_searchext2next_cleartype", {224, 139, 16, 14}, "cb_searchext2next_nexttype"));
    e.push_back(clearButton(128, "btn_searchext2next_clearuser", {224, 91, 16, 14}, "cb_searchext2next_user"));
    e.push_back(label(129, "lbl_searchext2next_explanation", {250, 48, 240, 100}, "searchext2next_explanation"));
    e.push_back(title(130, "lbl_searchext2next_exptitle", {250, 34, 240, 9}, "searchext2next_exptitle"));
    // Both queries select the key and the two text columns, so one result serves either language.
    // They are ordered by the key, not by a text, and so the choices come in the same sequence in
    // both languages.
    page.queries = {
        {types, "SELECT  NEXTACTIONRYTHM.rythmid, NEXTACTIONRYTHM.text_d, NEXTACTIONRYTHM.text_e\n"
                "FROM DBA.NEXTACTIONRYTHM NEXTACTIONRYTHM\nORDER BY NEXTACTIONRYTHM.rythmid\n"},
        {importance, "SELECT  NEXTACTIONIMPORT.importance, NEXTACTIONIMPORT.text_d, NEXTACTIONIMPORT.text_e\n"
                     "FROM DBA.NEXTACTIONIMPORT NEXTACTIONIMPORT\nORDER BY NEXTACTIONIMPORT.importance\n"},
    };
    return page;
}

// The query table stays empty here because the page's only lists, user and group, use the shared
// query names.
PageLayout misc()
{
    PageLayout page{"SearchExtended2Misc", "searchext2misc_dateinvalid", {}, {}};
    auto& e = page.entries;
    // The entries start with the owner block, which lies at the bottom of the left half from y 110
    // on, below the date rows added later. As on the other pages, the rectangle decides the place.
    e.push_back(label(101, "lbl_searchext2misc_user", leftLabel(124), "searchext2misc_user"));
    e.push_back(list(102, "cb_searchext2misc_user", {80, 124, 140, 120}, kUsers, "USERID;USERNAME"));
    e.push_back(label(103, "lbl_searchext2misc_group", leftLabel(140), "searchext2misc_group"));
    e.push_back(list(104, "cb_searchext2misc_group", {80, 140, 140, 120}, kGroups, "GROUPID;GROUPNAME"));
    e.push_back(clearButton(105, "btn_searchext2misc_clearuser", {224, 123, 16, 14}, "cb_searchext2misc_user"));
    e.push_back(title(106, "lbl_searchext2misc_owner", {5, 110, 237, 9}, "searchext2misc_owner"));
    e.push_back(label(107, "lbl_searchext2misc_explanation", {250, 16, 240, 100}, "searchext2misc_explanation"));
    e.push_back(title(108, "lbl_searchext2misc_exptitle", {250, 4, 240, 9}, "searchext2misc_exptitle"));
    e.push_back(title(109, "lbl_searchext2misc_addr", {5, 4, 200, 9}, "searchext2misc_addr"));
    e.push_back(label(110, "lbl_searchext2misc_createtimeframe", {5, 16, 237, 9}, "searchext2misc_createtimeframe"));
    // The button ids interleave with the rows on this page: this row takes 111, 112, 117 and 113,
    // and the next one 114, 115, 118 and 116. Together with the change rows they fill 111 to 127
    // without a gap, so a new control should start at 128.
    dateRow(e, 28, 111, "lbl_searchext2misc_createafter", "searchext2misc_after", 112, "tb_searchext2misc_createafter",
            117, "btn_searchext2misc_createafter", 113, "lbl_searchext2misc_createtimeafter", "00:00 ",
            "searchext2misc_time");
    dateRow(e, 44, 114, "lbl_searchext2misc_createbefore", "searchext2misc_before", 115,
            "tb_searchext2misc_createbefore", 118, "btn_searchext2misc_createbefore", 116,
            "lbl_searchext2misc_createtimebefore", "23:59 ", "searchext2misc_time");
    e.push_back(label(119, "lbl_searchext2misc_changetimeframe", {5, 62, 237, 9}, "searchext2misc_changetimeframe"));
    dateRow(e, 74, 120, "lbl_searchext2misc_changeafter", "searchext2misc_after", 121, "tb_searchext2misc_changeafter",
            126, "btn_searchext2misc_changeafter", 122, "lbl_searchext2misc_changetimeafter", "00:00 ",
            "searchext2misc_time");
    dateRow(e, 90, 123, "lbl_searchext2misc_changebefore", "searchext2misc_before", 124,
            "tb_searchext2misc_changebefore", 127, "btn_searchext2misc_changebefore", 125,
            "lbl_searchext2misc_changetimebefore", "23:59 ", "searchext2misc_time");
    return page;
}

}  // namespace

// Returns a reference to a table that lives until the program ends, so callers may keep it and
// need not copy it. The numeric value of page must lie between 0 and 4, as it is used directly as
// an index.
const PageLayout& LayoutOf(Page page)
{
    // All five pages are built together on the first call, and the language makes that
    // initialization safe against concurrent first calls. The order must match the numeric values
    // of Page: value 2 picks the report page. The name strings inside the builders are finished
    // before this array is, so they are destroyed after it and the pointers in the entries stay
    // valid as long as the array exists. A builder must not call LayoutOf itself, since the array
    // would still be under construction.
    static const PageLayout layouts[] = {address(), person(), report(), nextAction(), misc()};
    return layouts[static_cast<int>(page)];
}

}  // namespace extsearch

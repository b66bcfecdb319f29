// The built-in rename tables and the filter of the rename file's records.
#include "base/text/field_rename_tables.h"

#include "platform/win/format_message.h"

#include <algorithm>

namespace apptext {

namespace {

// An entry whose old text is the group's caption (empty old text) or the text given.
RenameTableEntry text(std::string tag, std::string oldText = {}, int occurrence = 1)
{
    return {std::move(tag), std::move(oldText), occurrence, false};
}

RenameTableEntry ident(std::string tag, std::string oldText = {}, int occurrence = 1)
{
    return {std::move(tag), std::move(oldText), occurrence, true};
}

RenameTableGroup group(std::string fieldName, std::string caption, int fieldNumber, std::vector<RenameTableEntry> entries)
{
    for (RenameTableEntry& entry : entries)
        if (entry.oldText.empty())
            entry.oldText = caption;
    return {std::move(fieldName), std::move(caption), fieldNumber, std::move(entries)};
}

std::vector<RenameTableGroup> makeGermanTable()
{
    // The last entries of some groups rename the headings of the search grid's columns.
    return {
        group("Phone1", "Tel 1", 15,
              {text("address_phone1"), text("import_person.phone1"), text("person_phone1"), ident("birthdate_sql", "Tel1"),
               ident("person_sql", "Tel1"), ident("search_sql", "Tel1"), ident("search_expser_sql", "Tel1"),
               text("searchext2pers_phone1"), text("searchgrid_Phone1")}),
        group("Phone2", "Tel 2", 16,
              {text("address_phone2"), text("import_person.phone2"), text("person_phone2"), ident("birthdate_sql", "Tel2"),
               ident("person_sql", "Tel2"), ident("search_sql", "Tel2"), ident("search_expser_sql", "Tel2"),
               text("searchext2pers_phone2"), text("searchgrid_Phone2")}),
        group("customerno", "Kundennr", 19,
              {text("address_customerno"), text("import_address.customerno"), text("search_customerno", "Kunden-Nr"),
               ident("search_expser_sql", "KundenNr"), text("searchext2addr_customerno"), ident("search_sql", "KundenNr")}),
        group("vatno", "UStID", 20,
              {text("address_vatno"), text("address_vatno_tip"), text("import_address.vatno", "Umsatzsteuer-ID"),
               ident("search_expser_sql", "Umsatzsteuer_ID"), text("searchext2addr_vatno", "UstID"),
               text("searchext2addr_has_vatno", "UstID")}),
        group("fax", "Fax", 17,
              {text("address_fax"), ident("birthdate_sql", "", 2), text("import_person.fax"), text("person_fax"),
               ident("person_sql", "", 2), ident("search_sql", "", 2), ident("search_expol_header"),
               ident("search_expol_header", "", 2), ident("search_expser_sql", "", 2), text("searchext2pers_fax"),
               text("searchext2pers_has_fax"), text("searchgrid_Fax")}),
        group("mobile", "Handy", 18,
              {text("address_mobile"), ident("birthdate_sql"), text("import_person.mobile"), text("person_mobile"),
               ident("person_sql"), ident("search_sql"), ident("search_expser_sql"), text("searchext2pers_mobile"),
               text("searchgrid_Mobile")}),
        group("typeid", "Adress-Art", 11,
              {text("address_type", "Art"), text("import_address.typeid", "Art"), text("lbset_type_caption", "Art"),
               text("lbset_type_intention", "Art"), ident("search_sql", "Address_Art"), text("searchext2addr_type", "Art"),
               text("contact_menu_addrtype", "Art"), ident("search_expser_sql", "Address_Art"),
               text("searchgrid_Address_Type")}),
        group("categoryid", "Kontaktart", 12,
              {text("lbset_cat_caption"), text("contact_menu_addrcontact"), text("address_category", "Kontakt"),
               text("import_address.categoryid", "Kontakt"), text("lbset_cat_intention", "Kontakt"),
               text("searchext2addr_category", "Kontakt"), ident("search_expser_sql")}),
        group("sizeid", "Firmengröße", 13,
              {text("address_companysize", "Größe (# Angestellte)"), text("contact_menu_addrsize"), text("import_address.sizeid"),
               text("lbset_size_caption"), text("lbset_size_group"), text("lbset_size_intention"),
               text("searchext2addr_companysize"), ident("search_expser_sql", "Firmengroesse")}),
        group("BRANCHID", "Branche", 3,
              {text("address_branch"), text("contact_menu_addrbranch"), text("import_address.branchid"),
               text("lbset_branch_caption"), text("lbset_branch_intention"), text("searchext2addr_branch"),
               ident("search_expser_sql")}),
        group("INTERESTGROUPID", "Interesse", 5,
              {text("address_interest1"), text("address_interest2"), text("contact_menu_addrinterest"),
               text("import_address.interestgroupid1"), text("import_address.interestgroupid2"),
               text("lbset_interest_caption"), text("lbset_interest_intention", "", 3),
               text("lbset_interest_intention", "", 2), text("lbset_interest_intention"), ident("search_sql", "", 2),
               ident("search_sql"), text("searchext2addr_interest"), ident("search_expser_sql", "", 2),
               ident("search_expser_sql"), text("searchgrid_Interest_1"), text("searchgrid_Interest_2")}),
        group("ABCID", "ABC", 4,
              {text("address_abc", "ABC-Einteilung"), text("contact_menu_addrabc", "ABC-&Einteilung"),
               text("import_address.abc_id", "ABC-Einteilung"), text("lbset_ABC_caption", "ABC-Einteilung"),
               text("lbset_ABC_intention", "ABC-Einteilung"), text("searchext2addr_abc", "ABC-Einteilung"),
               ident("search_expser_sql", "ABC_Einteilung")}),
        group("AREAID", "Gebiet", 2,
              {text("address_area"), text("import_address.areaid"), text("lbset_area_caption"), text("lbset_area_intention"),
               text("searchext2addr_area"), ident("search_expser_sql")}),
        group("STATUSNEW", "Neue Adresse", 21,
              {text("address_status_new"), text("search_status_new"), text("search_status_new_tip"),
               text("searchext2addr_status_new"), text("contact_menu_newadress"), text("contact_status_newaddress"),
               ident("search_expser_sql", "Neue_Adresse")}),
        group("STATUSMAILING", "Serienbrief, allgemein", 22,
              {text("address_status_mailing"), text("searchext2addr_status_mailing"), text("contact_menu_mailing"),
               text("contact_status_mailing"), ident("search_expser_sql", "Serienbrief_allgemein")}),
        group("STATUSACTIVE", "Aktueller Vorgang", 23,
              {text("address_status_active"), text("search_status_active"), text("search_status_active_tip"),
               text("searchext2addr_status_active"), text("contact_status_active"), text("contact_menu_active"),
               ident("search_expser_sql", "Aktueller_Vorgang")}),
        group("STATUSMAILINGONCE", "Serienbrief, einmal", 24,
              {text("address_status_mailingonce"), text("contact_menu_mailingonce"), text("contact_status_mailingonce"),
               text("searchext2addr_status_mailonce"), ident("search_expser_sql", "Serienbrief_einmal")}),
        group("RANGID", "Rang", 6,
              {ident("birthdate_sql", "", 3), text("import_person.rangid"), text("lbset_rang_caption"),
               text("lbset_rang_intention"), text("lbset_rang_novalue"), text("person_rank"),
               text("contact_menu_rank", "&Rang"), ident("person_sql", "", 3), text("searchext2pers_rank"),
               ident("search_expser_sql")}),
        group("FUNCID", "Funktion", 7,
              {ident("birthdate_sql"), text("import_person.funcid"), text("lbset_function_caption"),
               text("lbset_function_intention"), text("person_function"), ident("person_sql"),
               text("contact_menu_function", "&Funktion"), text("searchext2pers_function"), ident("search_expser_sql")}),
        group("REPTYPEID", "Berichtsart", 8,
              {text("lbset_reptype_caption"), text("lbset_reptype_intention"), ident("report_sql"), text("report_type"),
               text("searchext2rep_reptype"), text("exportreport_type"), text("exportreport_noreport")}),
        group("FREEFIELD1", "Textfeld 1", 37,
              {text("address_freefield1"), text("searchext2addr_textfield1"), ident("search_expser_sql", "Textfeld1")}),
        group("FREEFIELD2", "Textfeld 2", 38,
              {text("address_freefield2"), text("searchext2addr_textfield2"), ident("search_expser_sql", "Textfeld2")}),
        group("FREEFIELD3", "Textfeld 3", 39,
              {text("address_freefield3"), text("searchext2addr_textfield3"), ident("search_expser_sql", "Textfeld3")}),
        group("ADDR_FREESELECTION1_ID", "Auswahlfeld 1", 34,
              {text("address_selfield1"), text("contact_menu_addrselfield1", "Auswahlfeld &1"),
               text("lbset_addr_freesel1_caption"), text("searchext2addr_selfield1"),
               ident("search_expser_sql", "Auswahlfeld_1")}),
        group("ADDR_FREESELECTION2_ID", "Auswahlfeld 2", 35,
              {text("address_selfield2"), text("contact_menu_addrselfield2", "Auswahlfeld &2"),
               text("lbset_addr_freesel2_caption"), text("searchext2addr_selfield2"),
               ident("search_expser_sql", "Auswahlfeld_2")}),
        group("ADDR_FREESELECTION3_ID", "Auswahlfeld 3", 36,
              {text("address_selfield3"), text("contact_menu_addrselfield3", "Auswahlfeld &3"),
               text("lbset_addr_freesel3_caption"), text("searchext2addr_selfield3"),
               ident("search_expser_sql", "Auswahlfeld_3")}),
        group("FREE_GROUP_A", "Freie Gruppe A", 40, {text("address_addfield1"), text("address_menu_addfield1")}),
        group("FREE_GROUP_B", "Freie Gruppe B", 41, {text("address_addfield2"), text("address_menu_addfield2")}),
        group("PERS_FREESELECTION1_ID", "Auswahlfeld 4", 44,
              {text("person_selfield1"), text("contact_menu_perselfield1", "Auswahlfeld &4"),
               text("lbset_pers_freesel1_caption"), text("searchext2pers_selfield4"),
               text("import_person.PERS_FREESELECTION1_ID"), ident("search_expser_sql", "Auswahlfeld_4")}),
        group("PERS_FREEFIELD1", "Textfeld 4", 42,
              {text("person_freefield1"), ident("search_expser_sql", "Textfeld4"), text("searchext2pers_textfield4"),
               text("import_person.freefield1")}),
        group("ADDRESSLINE2", "Adresszeile 2", 46,
              {text("import_person.addressline2"), text("person_addressline2", "2. Adresszeile"),
               ident("person_sql", "Adresszeile2", 3), text("searchext2pers_addressline2", "2. Adresszeile"),
               ident("search_expser_sql", "Person2")}),
    };
}

std::vector<RenameTableGroup> makeEnglishTable()
{
    // Field number 0: the record pages offer none of these fields for renaming.
    return {
        group("Phone1", "Tel 1", 0,
              {text("address_phone1"), text("import_person.phone1"), text("person_phone1"), ident("birthdate_sql", "Tel1"),
               ident("person_sql", "Tel1"), ident("search_sql", "Tel1")}),
        group("Phone2", "Tel 2", 0,
              {text("address_phone2"), text("import_person.phone2"), text("person_phone2"), ident("birthdate_sql", "Tel2"),
               ident("person_sql", "Tel2"), ident("search_sql", "Tel2")}),
    };
}

// Length of the UTF-8 character at the start of text; 1 for a byte that begins none.
std::size_t characterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

bool isIdentifierCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

const RenameTableEntry* findEntry(const std::vector<RenameTableGroup>& table, const RenameRecord& record)
{
    for (const RenameTableGroup& group : table)
        for (const RenameTableEntry& entry : group.entries)
            if (entry.tag == record.TagName && entry.oldText == record.OldText && entry.occurrence == record.Number)
                return &entry;
    return nullptr;
}

}  // namespace

const std::vector<RenameTableGroup>& GermanRenameTable()
{
    static const std::vector<RenameTableGroup> table = makeGermanTable();
    return table;
}

const std::vector<RenameTableGroup>& EnglishRenameTable()
{
    static const std::vector<RenameTableGroup> table = makeEnglishTable();
    return table;
}

const std::vector<RenameTableGroup>& RenameTableFor(int primaryLanguage)
{
    return primaryLanguage == 7 ? GermanRenameTable() : EnglishRenameTable();
}

std::string IdentifierOnly(std::string_view text)
{
    std::string result;
    while (!text.empty()) {
        const std::size_t length = characterLength(text);
        result += length == 1 && isIdentifierCharacter(text[0]) ? text[0] : '_';
        text.remove_prefix(length);
    }
    return result;
}

std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(characterLength(text));
        ++count;
    }
    return count;
}

std::string FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t bytes = 0;
    for (std::size_t n = 0; n < count && bytes < text.size(); ++n)
        bytes += characterLength(text.substr(bytes));
    return std::string(text.substr(0, bytes));
}

std::vector<RenameRecord> KeepBuiltInRenames(std::vector<RenameRecord> records, const LogSink& log)
{
    std::vector<RenameRecord> kept;
    for (RenameRecord& record : records) {
        const RenameTableEntry* entry = findEntry(GermanRenameTable(), record);
        if (!entry)
            entry = findEntry(EnglishRenameTable(), record);
        if (!entry || record.NewText.find_first_of("\"'") != std::string::npos) {
            writeLog(log,
                     win::formatMessage("DBMessage::LoadRenames - replacement of '%1!s!' in %2!s! dropped: %3!s!",
                                        {record.OldText, record.TagName,
                                         entry ? "the new text holds a quote" : "not a field caption of this program"}),
                     1);
            continue;
        }
        if (entry->identifierOnly)
            record.NewText = IdentifierOnly(record.NewText);
        kept.push_back(std::move(record));
    }
    return kept;
}

}  // namespace apptext

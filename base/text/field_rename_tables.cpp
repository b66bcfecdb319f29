// The built-in rename tables and the filter of the rename file's records.
#include "base/text/field_rename_tables.h"

#include "platform/win/format_message.h"

#include <algorithm>

namespace apptext {

namespace {

// An entry whose old text is the group's caption (empty old text) or the text given.
RenameTableEntry text(std::string tag, std::string oldText = {}, int occurrence = 1)
{
    // An empty oldText is only a marker at this point; group() replaces it with the group's
    // caption.
    return {std::move(tag), std::move(oldText), occurrence, false};
}

RenameTableEntry ident(std::string tag, std::string oldText = {}, int occurrence = 1)
{
    // The final true marks a text used as a column name: KeepBuiltInRenames reduces the new text
    // of a matching record to letters, digits and underscores.
    return {std::move(tag), std::move(oldText), occurrence, true};
}

RenameTableGroup group(std::string fieldName, std::string caption, int fieldNumber, std::vector<RenameTableEntry> entries)
{
    // Fills in the caption where an entry gave no old text. In the group "mobile",
    // "address_mobile" gets "Mobil", while "searchgrid_Mobile" keeps its own "Handy".
    for (RenameTableEntry& entry : entries)
        if (entry.oldText.empty())
            entry.oldText = caption;
    // The caption may be moved only here, since the loop above still copies it into the entries.
    return {std::move(fieldName), std::move(caption), fieldNumber, std::move(entries)};
}

// Old texts are compared byte for byte with the records of the rename file, so an ampersand, a
// hyphen or an umlaut counts. A record for "contact_menu_addrtype" has to name "Adress-&Art"; with
// "Adress-Art" it finds no entry and is dropped. Changing a wording here therefore also drops the
// records that still use the former one.
std::vector<RenameTableGroup> makeGermanTable()
{
    // Each group's caption is the field's label on its record page; each entry names the piece of
    // its UI text that shows the field, as the shipped texts word it. Identifier-only entries are
    // the column names of the serial-letter export, which head its columns. The statements of the
    // search grid, the person list and the history list keep their column names (grid layouts are
    // stored by them); their headings are the "searchgrid_" texts, which take the caption as it is typed.
    return {
        group("Phone1", "Telefon 1", 15,
              {text("address_phone1"), text("import_person.phone1"), text("person_phone1"), text("searchext2pers_phone1"),
               text("searchgrid_Phone1", "Tel 1"), text("searchgrid_Telefon", "Telefon"), ident("search_expser_sql", "Telefon")}),
        group("Phone2", "Telefon 2", 16,
              {text("address_phone2"), text("import_person.phone2"), text("person_phone2"), text("searchext2pers_phone2"),
               text("searchgrid_Phone2", "Tel 2")}),
        group("customerno", "Kundennr.", 19,
              {text("address_customerno"), text("search_customerno"), text("import_address.customerno", "Kundennummer"),
               text("searchext2addr_customerno", "Kundennummer")}),
        group("vatno", "USt-IdNr.", 20,
              {text("address_vatno"), text("address_vatno_tip", "Umsatzsteuer-Identifikationsnummer"),
               text("import_address.vatno"), text("searchext2addr_vatno")}),
        group("fax", "Fax", 17,
              {text("address_fax"), text("import_person.fax"), text("person_fax"), text("searchext2pers_fax"),
               text("searchgrid_Fax"), ident("search_expser_sql")}),
        group("mobile", "Mobil", 18,
              {text("address_mobile"), text("import_person.mobile"), text("person_mobile"), text("searchext2pers_mobile"),
               text("searchgrid_Mobile", "Handy"), text("searchgrid_Mobil")}),
        group("typeid", "Adresstyp", 11,
              {text("address_type"), text("import_address.typeid"), text("lbset_type_caption"), text("searchext2addr_type"),
               text("contact_menu_addrtype", "Adress-&Art"), text("searchgrid_Address_Type", "Adress-Art")}),
        group("categoryid", "Kategorie", 12,
              {text("address_category"), text("import_address.categoryid"), text("searchext2addr_category"),
               text("lbset_cat_caption", "Kontaktart"), text("contact_menu_addrcontact", "Kontaktart")}),
        group("sizeid", "Firmengröße", 13,
              {text("address_companysize"), text("contact_menu_addrsize"), text("import_address.sizeid"),
               text("lbset_size_caption"), text("searchext2addr_companysize")}),
        group("BRANCHID", "Branche", 3,
              {text("address_branch"), text("contact_menu_addrbranch"), text("import_address.branchid"),
               text("lbset_branch_caption"), text("lbset_branch_intention"), text("searchext2addr_branch")}),
        group("INTERESTGROUPID", "Interesse", 5,
              {text("address_interest1"), text("address_interest2"), text("contact_menu_addrinterest"),
               text("import_address.interestgroupid1"), text("import_address.interestgroupid2"),
               text("lbset_interest_caption"), text("lbset_interest_intention"), text("searchext2addr_interest"),
               text("searchgrid_Interest_1"), text("searchgrid_Interest_2")}),
        group("ABCID", "ABC", 4,
              {text("address_abc"), text("contact_menu_addrabc", "ABC-&Einteilung"), text("import_address.abc_id", "ABC-Gruppe"),
               text("lbset_ABC_caption", "ABC-Klassen"), text("searchext2addr_abc", "ABC-Gruppe")}),
        group("AREAID", "Gebiet", 2,
              {text("address_area"), text("import_address.areaid"), text("lbset_area_caption"), text("searchext2addr_area")}),
        // A status flag has one name wherever it is shown: the address page, the menu, the
        // status dialog, the search page and the extended search.
        group("STATUSNEW", "Neue Adresse", 21,
              {text("address_status_new"), text("contact_menu_newadress"), text("contact_status_newaddress"),
               text("search_status_new"), text("search_status_new_tip"), text("searchext2addr_status_new")}),
        group("STATUSMAILING", "Serienbrief, allgemein", 22,
              {text("address_status_mailing"), text("contact_menu_mailing"), text("contact_status_mailing"),
               text("searchext2addr_status_mailing")}),
        group("STATUSACTIVE", "Aktueller Vorgang", 23,
              {text("address_status_active"), text("contact_menu_active"), text("contact_status_active"),
               text("search_status_active"), text("search_status_active_tip"), text("searchext2addr_status_active")}),
        group("STATUSMAILINGONCE", "Serienbrief, einmal", 24,
              {text("address_status_mailingonce"), text("contact_menu_mailingonce"), text("contact_status_mailingonce"),
               text("searchext2addr_status_mailonce")}),
        group("RANGID", "Rang", 6,
              {text("person_rank"), text("contact_menu_rank", "&Rang"), text("import_person.rangid"),
               text("lbset_rang_caption", "Ränge"), text("lbset_rang_intention"), text("searchext2pers_rank")}),
        group("FUNCID", "Funktion", 7,
              {text("person_function"), text("contact_menu_function", "&Funktion"), text("import_person.funcid"),
               text("lbset_function_caption"), text("lbset_function_intention"), text("searchext2pers_function")}),
        group("REPTYPEID", "Art", 8,
              {text("report_type"), text("exportreport_type"), text("exportreport_noreport"), text("searchgrid_Art"),
               text("searchext2rep_reptype", "Berichtsart"), text("lbset_reptype_caption", "Kontaktarten")}),
        group("FREEFIELD1", "Freies Feld 1", 37, {text("address_freefield1"), text("searchext2addr_textfield1", "Textfeld 1")}),
        group("FREEFIELD2", "Freies Feld 2", 38, {text("address_freefield2"), text("searchext2addr_textfield2", "Textfeld 2")}),
        group("FREEFIELD3", "Freies Feld 3", 39, {text("address_freefield3"), text("searchext2addr_textfield3", "Textfeld 3")}),
        group("ADDR_FREESELECTION1_ID", "Auswahl 1", 34,
              {text("address_selfield1"), text("contact_menu_addrselfield1", "Auswahlfeld &1"),
               text("lbset_addr_freesel1_caption", "Auswahlfeld 1"), text("searchext2addr_selfield1", "Auswahlfeld 1")}),
        group("ADDR_FREESELECTION2_ID", "Auswahl 2", 35,
              {text("address_selfield2"), text("contact_menu_addrselfield2", "Auswahlfeld &2"),
               text("lbset_addr_freesel2_caption", "Auswahlfeld 2"), text("searchext2addr_selfield2", "Auswahlfeld 2")}),
        group("ADDR_FREESELECTION3_ID", "Auswahl 3", 36,
              {text("address_selfield3"), text("contact_menu_addrselfield3", "Auswahlfeld &3"),
               text("lbset_addr_freesel3_caption", "Auswahlfeld 3"), text("searchext2addr_selfield3", "Auswahlfeld 3")}),
        group("FREE_GROUP_A", "Zusatzfelder 1", 40, {text("address_addfield1")}),
        group("FREE_GROUP_B", "Zusatzfelder 2", 41, {text("address_addfield2")}),
        group("PERS_FREESELECTION1_ID", "Auswahlfeld", 44,
              {text("person_selfield1"), text("contact_menu_perselfield1", "Auswahlfeld &1"),
               text("lbset_pers_freesel1_caption", "Freies Auswahlfeld 1"), text("searchext2pers_selfield4", "Auswahlfeld 4"),
               text("import_person.PERS_FREESELECTION1_ID", "Freie Auswahl")}),
        group("PERS_FREEFIELD1", "Textfeld", 42,
              {text("person_freefield1"), text("searchext2pers_textfield4", "Textfeld 4"),
               text("import_person.freefield1", "Freies Feld")}),
        group("ADDRESSLINE2", "2. Adresszeile", 46,
              {text("person_addressline2"), text("searchext2pers_addressline2", "Adresszeile 2")}),
    };
}

// KeepBuiltInRenames searches this table after the German one, whatever language is loaded. No
// entry here equals a German one in tag, old text and occurrence, so the order of the two searches
// does not change the result.
std::vector<RenameTableGroup> makeEnglishTable()
{
    // Field number 0: the record pages offer none of these fields for renaming.
    return {
        group("Phone1", "Phone 1", 0,
              {text("address_phone1"), text("import_person.phone1"), text("person_phone1"), text("searchext2pers_phone1"),
               text("searchgrid_Phone1"), text("searchgrid_Phone", "Phone"), ident("search_expser_sql", "Phone")}),
        group("Phone2", "Phone 2", 0,
              {text("address_phone2"), text("import_person.phone2"), text("person_phone2"), text("searchext2pers_phone2"),
               text("searchgrid_Phone2")}),
    };
}

// Length of the UTF-8 character at the start of text; 1 for a byte that begins none.
std::size_t characterLength(std::string_view text)
{
    // The text must not be empty, as its first byte is read unconditionally. Without the cast,
    // bytes from 0x80 up would be negative where char is signed and would pass as ASCII.
    const auto lead = static_cast<unsigned char>(text[0]);
    // The leading bits give the length: "ö" is C3 B6, and C3 shifted right by 5 is 6, so it takes
    // two bytes. A continuation byte such as B6 fits none of the patterns and counts as 1.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A character cut off by the end of the text counts as a single byte. The result thus never
    // exceeds what is left, which the callers rely on when they advance by it.
    if (length > text.size())
        return 1;
    // Each following byte must have the form 10xxxxxx. In C3 41 the second one does not, so C3
    // stands alone and the "A" after it is still read as a character of its own.
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

bool isIdentifierCharacter(char c)
{
    // Compares with ASCII ranges instead of asking the C library, so the answer does not depend on
    // the locale and a negative char is simply refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

const RenameTableEntry* findEntry(const std::vector<RenameTableGroup>& table, const RenameRecord& record)
{
    // Tag, old text and occurrence must all be equal. A record for "address_phone1" with "Telefon
    // 1" and number 1 matches; the same record with number 2 does not. The pointer returned leads
    // into the table, so it stays valid only as long as the table does.
    for (const RenameTableGroup& group : table)
        for (const RenameTableEntry& entry : group.entries)
            if (entry.tag == record.TagName && entry.oldText == record.OldText && entry.occurrence == record.Number)
                return &entry;
    return nullptr;
}

}  // namespace

const std::vector<RenameTableGroup>& GermanRenameTable()
{
    // Built at the first call and kept until the program ends, so references and entry pointers
    // into it stay valid. The language guarantees that concurrent first calls build it once.
    static const std::vector<RenameTableGroup> table = makeGermanTable();
    return table;
}

const std::vector<RenameTableGroup>& EnglishRenameTable()
{
    // Same lifetime as the German table: built once at the first call, then unchanged.
    static const std::vector<RenameTableGroup> table = makeEnglishTable();
    return table;
}

const std::vector<RenameTableGroup>& RenameTableFor(int primaryLanguage)
{
    // Every id other than 7 gets the English table, also 0, which DBMessage reports before its
    // first load.
    return primaryLanguage == 7 ? GermanRenameTable() : EnglishRenameTable();
}

// Replaces each character that is not an ASCII letter, digit or underscore by one underscore, so
// the number of characters stays the same: "Büro 1" becomes "B_ro_1". An empty text stays empty.
std::string IdentifierOnly(std::string_view text)
{
    std::string result;
    while (!text.empty()) {
        // Stepping by whole characters is what gives "ü" one underscore; going byte by byte would
        // give it two.
        const std::size_t length = characterLength(text);
        result += length == 1 && isIdentifierCharacter(text[0]) ? text[0] : '_';
        text.remove_prefix(length);
    }
    return result;
}

// Counts code points, not bytes: "Größe" has 5 characters in 7 bytes. A byte that is not valid
// UTF-8 counts as one character.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(characterLength(text));
        ++count;
    }
    return count;
}

// Cuts only between characters, so the result never ends in half of one. A count beyond the end
// returns the whole text.
std::string FirstCharacters(std::string_view text, std::size_t count)
{
    // For "Größe" and a count of 3, bytes grows to 1, 2 and then 4, as "ö" takes two bytes, and
    // the result is "Grö".
    std::size_t bytes = 0;
    for (std::size_t n = 0; n < count && bytes < text.size(); ++n)
        bytes += characterLength(text.substr(bytes));
    return std::string(text.substr(0, bytes));
}

// Has the form of DBMessage::RenameFilter. Records that pass keep their order; each one dropped
// leaves a log line, and the user sees no box for it.
std::vector<RenameRecord> KeepBuiltInRenames(std::vector<RenameRecord> records, const LogSink& log)
{
    std::vector<RenameRecord> kept;
    for (RenameRecord& record : records) {
        // Both tables are searched for every record, so a file may hold replacements for German
        // and English texts side by side.
        const RenameTableEntry* entry = findEntry(GermanRenameTable(), record);
        if (!entry)
            entry = findEntry(EnglishRenameTable(), record);
        // A quote rules out a record for any entry, plain captions included. The test reads the
        // new text as the file gave it; after IdentifierOnly a quote would be an underscore and go
        // unnoticed.
        if (!entry || record.NewText.find_first_of("\"'") != std::string::npos) {
            // The record has not been moved from yet, so its texts are still there for the log. A
            // null entry tells the two reasons apart.
            writeLog(log,
                     win::formatMessage("DBMessage::LoadRenames - replacement of '%1!s!' in %2!s! dropped: %3!s!",
                                        {record.OldText, record.TagName,
                                         entry ? "the new text holds a quote" : "not a field caption of this program"}),
                     1);
            continue;
        }
        // For "search_expser_sql" and "Telefon", a new text "Telefon privat" becomes
        // "Telefon_privat"; for "searchgrid_Telefon" the same text keeps its space.
        if (entry->identifierOnly)
            record.NewText = IdentifierOnly(record.NewText);
        kept.push_back(std::move(record));
    }
    return kept;
}

}  // namespace apptext

// The menu resources of the main window: one table holds both menu bars, German and English,
// with the same structure and command numbers, their hint texts and initial states.
#include "app/contact_base.h"

#include "platform/forms/wmenu.h"

namespace {

// Builds the entries of either menu bar from one list of bilingual lines. makeLines writes the
// list down, ContactMenuLines keeps the single copy, and ContactMenuTable turns it into toolkit
// entries for the language asked for. The kind of a line is not stored: it follows from the
// command and the German text, so the three shorthands and the branches in ContactMenuTable must
// agree on that coding. Both bars come from the same lines, so a command added once appears in
// both at the same place.
constexpr unsigned kChecked = WMenuState::Checked;
constexpr unsigned kDisabled = WMenuState::Disabled;
constexpr unsigned kCheckable = WMenuState::Checkable;

// Shorthands for the table below: a popup, a separator and an item.
ContactMenuLine popup(int level, const char* german, const char* english)
{
    // A popup is a line with a text but no command. An item given MenuCommand::None by mistake
    // would therefore be turned into a popup.
    return {level, MenuCommand::None, german, english};
}

ContactMenuLine separator(int level)
{
    // The null German text is what marks a separator; its command is None as well, just like a
    // popup's.
    return {level, MenuCommand::None, nullptr, nullptr};
}

ContactMenuLine item(int level, MenuCommand command, const char* german, const char* english)
{
    // Covers items without a special state or hint, which keep the defaults of ContactMenuLine. A
    // line that needs either is written in braces in the table, with the German state and hint
    // before the English ones.
    return {level, command, german, english};
}

// The order of the lines is the order in the menu, and the level gives the nesting: a line belongs
// to the nearest popup above it with a lower level. Synchronize, level 2, follows ImportMsgFiles,
// level 3, and so leaves the e-mail popup and stands directly under File again.
std::vector<ContactMenuLine> makeLines()
{
    using enum MenuCommand;
    // Other code relies on parts of this table. ApplyLanguage finds the print popup by looking for
    // DailyReports in the popups directly below the top level, so moving that item elsewhere would
    // leave the template list unfilled. It also replaces the captions of items that name database
    // fields, such as AddressTypes, so their texts here are only starting values. Synchronize
    // starts disabled in both bars, and Contact_Show enables it when synchronizing is on.
    std::vector<ContactMenuLine> lines = {
        popup(1, "&Datei", "&File"),
        item(2, LogOff, "A&bmelden", "Logo&ff"),
        item(2, LogOn, "A&nmelden", "Log&on"),
        separator(2),
        popup(2, "E&xport", "&Export"),
        {3, ExportOutlookText, "Textdatei f\u00fcr &Outlook", "Text File for &Outlook", 0, 0,
         "Textdatei, die in das Outlook Adressbuch importiert werden kann.",
         "export text file that can be imported into the Outlook address book"},
        item(3, ExportSerialLetterText, "Textdatei f\u00fcr &Serienbrief", "Text File for &Serial Letter"),
        item(2, Import, "&Import", "&Import"),
        separator(2),
        popup(2, "&Drucken", "&Print"),
        separator(3),
        {3, DailyReports, "&Tagesberichte", "&Daily Reports", 0, 0, "Berichte ausgew\u00e4hlt nach Datum", ""},
        popup(3, "&Formulardruck", "&Form Printing"),
        separator(4),
        separator(2),
        popup(2, "E&mailarchiv", "E&mail Archive"),
        item(3, ReadEmails, "&Emails abrufen", "&Read Emails"),
        item(3, ImportEmlFiles, "&Outlook Express EML-Dateien einlesen", "&Import Outlook Express EML-Files"),
        item(3, ImportMsgFiles, "O&utlook MSG-Dateien einlesen", "Import &Outlook MSG-Files"),
        {2, Synchronize, "&Synchronisieren", "&Synchronize", kDisabled, kDisabled},
        item(2, Exit, "B&eenden", "E&xit"),

        popup(1, "&Kontakte", "&Contact"),
        item(2, BirthdayList, "&Geburtstagsliste", "&Birthdate List"),
        item(2, FollowUpList, "&Wiedervorlage", "&Followup"),
        separator(2),
        {2, HandOverAddresses, "Adresse(n) &\u00fcbergeben", "Relinquish Address &Ownership", 0, 0,
         "Den Besitz der Adresse an einen anderen Benutzer abtreten.",
         "Give Ownership of the address(es) to another user."},
        separator(2),
        popup(2, "&Status", "&Status"),
        item(3, StatusNewAddress, "'&Neue Adresse'  setzen/zur\u00fccksetzen", "Set/Reset '&New address'"),
        item(3, StatusGeneralMailing, "'&Serienbrief, allgemein' setzen/zur\u00fccksetzen",
             "Set/Reset '&General mailing'"),
        item(3, StatusCurrentlyProcessing, "'&Aktueller Vorgang' setzen/zur\u00fccksetzen",
             "Set/Reset '&Currently processing'"),
        item(3, StatusMailingOnce, "'Serienbrief, einmal' s&etzen/zur\u00fccksetzen", "Set/Reset '&Mailing once'"),

        popup(1, "&Anzeige", "&View"),
        popup(2, "&Allgemein", "Gener&al"),
        {3, UsePersonalSettings, "&Pers\u00f6nliche Einstellungen benutzen", "Use &Personal Settings", kCheckable,
         kCheckable},
        {3, UseGlobalSettings, "&Globale Einstellungen benutzen", "Use &Global Settings", kChecked, kChecked},
        {3, LargeFont, "g&ro\u00dfe Schrift", "&Large Font", kCheckable, kCheckable},
        {3, NormalFont, "&normale Schrift", "&Normal Font", kCheckable, kCheckable},
        {3, ShowFollowUpAtStart, "&Wiedervorlage beim Programstart anzeigen", "Show &Followup on program start",
         kCheckable, kCheckable},
        popup(2, "&Suchen", "&Search"),
        item(3, SearchColumns, "&Spalten w\u00e4hlen", "&Select Columns"),
        item(3, SearchSorting, "S&ortierung", "S&orting"),
        popup(2, "&Personen", "&Person"),
        item(3, PersonColumns, "&Spalten w\u00e4hlen", "&Select Columns"),
        item(3, PersonSorting, "S&ortierung", "S&orting"),
        item(3, BirthdayReminder, "&Geburtstagserinnerung konfigurieren", "&Configure Birthdate Reminding"),
        popup(2, "&Berichte", "&Report"),
        item(3, ReportColumns, "&Spalten w\u00e4hlen", "&Select Columns"),
        item(3, ReportSorting, "S&ortierung", "S&orting"),
        popup(2, "Sp&rache", "&Language"),
        {3, English, "&Englisch", "&English", kCheckable, kChecked},
        {3, German, "&Deutsch", "&German", kChecked, kCheckable},

        popup(1, "&Einstellungen", "&Settings"),
        popup(2, "&Benutzer", "&User"),
        item(3, ChangePassword, "&Passwort \u00e4ndern", "&Change Password"),
        item(3, Users, "&Benutzer", "&User"),
        item(3, Groups, "&Gruppen", "&Groups"),
        popup(2, "&Adressen Klassifizierung", "&Address Classification"),
        item(3, AddressTypes, "Adress-&Art", "Address &Type"),
        item(3, ContactTypes, "&Kontaktart", "Address &Contact"),
        item(3, CompanySizes, "&Firmengr\u00f6\u00dfe", "Company &Size"),
        item(3, AbcGrouping, "ABC-&Einteilung", "ABC &Grouping"),
        item(3, BusinessTypes, "&Branche", "&Business Type"),
        item(3, Interests, "&Interessengebiet", "&Interest"),
        item(3, CreditCardInstitutes, "K&reditkarten-Firmen", "C&redit Card Instituts"),
        separator(3),
        item(3, AddressFreeField1, "Freies Auswahlfeld &1", "Free Selection Field &1"),
        item(3, AddressFreeField2, "Freies Auswahlfeld &2", "Free Selection Field &2"),
        item(3, AddressFreeField3, "Freies Auswahlfeld &3", "Free Selection Field &3"),
        popup(2, "&Geographische Einstellungen", "Geographical &Settings"),
        item(3, CountryCodes, "&L\u00e4nderkodes", "&Country Codes"),
        item(3, Areas, "&Gebiete", "&Area"),
        popup(2, "&Personen Einstellungen", "&Person Settings"),
        item(3, AcademicTitles, "Akademischer &Titel", "Academic &Title"),
        item(3, Salutations, "&Anrede", "&Salutation"),
        item(3, Ranks, "&Rang", "&Rank"),
        item(3, Functions, "&Funktion", "&Function"),
        item(3, PersonFreeField1, "Auswahlfeld &1", "Free Selection Field &1"),
        popup(2, "Be&richte", "&Report Settings"),
        item(3, ReportTypes, "Be&richtsart", "&Report Type"),
        item(3, FileAttachSettings, "&Einstellungen Datei Anh\u00e4ngen", "&File Attach Settings"),
        separator(2),
        popup(2, "D&okumente", "D&ocuments"),
        item(3, EmailArchiveSettings, "&Einstellungen Email Archivierung", "&Settings Email archive"),
        item(3, EmailAttachmentStorage, "&Speicherort Emailanh\u00e4nge", "Storage Email &Attachments"),
        separator(2),
        popup(2, "&Datenbank", "&Database"),
        item(3, SelectDatabase, "&Datenbank ausw\u00e4hlen", "&Select Database"),
        item(3, CheckDatabase, "Datenbank &pr\u00fcfen und reparieren", "&Check and Repair Database"),
        separator(3),
        item(3, RenameFieldNames, "Datenbankfelder &umbenennen", "&Rename database field names"),
        item(3, RestoreFieldNames, "Datenbankfeldnamen &wiederherstellen", "R&estore database field names"),
        popup(2, "&Synchronisation", "S&ynchronisation"),
        item(3, SyncPalm, "&Palm PDA", "&Palm PDA"),
        item(3, SyncRorov, "&rur.rorov", "&rur.rorov"),
        item(3, SyncAddressBook, "&Windows Adressbuch", "&Windows Address Book"),
        popup(2, "&Externe Programme", "&External Tools"),
        item(3, Telephony, "&TAPI (Telefonieren mit dem PC)", "&TAPI (PC Telephony)"),

        popup(1, "&?", "&?"),
        {2, Help, "&Hilfe", "&Help", 0, 0, "\u00d6ffnet die Anleitung als Windows Hilfe.", ""},
        {2, Manual, "&Anleitung", "&Manual", 0, 0,
         "\u00d6ffnet die Anleitung als druckbares Adobe Acrobat Document.",
         "opens the manual as Adobe Acrobat document. This can be printed!"},
        item(2, About, "&Info", "&About"),
    };
    return lines;
}

}  // namespace

const std::vector<ContactMenuLine>& ContactMenuLines()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. The lines are const because both languages read the same
    // copy.
    static const std::vector<ContactMenuLine> lines = makeLines();
    return lines;
}

// Makes a new table on every call, with one entry per line in the same order, so the German and
// the English result differ in texts, states and hints but not in levels or command numbers.
std::vector<WMenuEntry> ContactMenuTable(bool german)
{
    std::vector<WMenuEntry> table;
    for (const ContactMenuLine& line : ContactMenuLines()) {
        // The separator test has to come first: separators also carry MenuCommand::None, and the
        // popup branch would otherwise take them and pass on a null text.
        if (!line.german) {
            table.push_back(WMenuEntry::Separator(line.level));
        } else if (line.command == MenuCommand::None) {
            table.push_back(WMenuEntry::Popup(line.level, german ? line.german : line.english));
        } else {
            // State and hint follow the language like the text does. The item English gets
            // kCheckable in the German bar and kChecked in the English one, so each bar shows its
            // own language as chosen; ApplyLanguage sets the marks of the settings and font items
            // but leaves these two as they are here.
            table.push_back(WMenuEntry::Item(line.level, MenuId(line.command),
                                             german ? line.german : line.english,
                                             german ? line.germanState : line.englishState,
                                             german ? line.germanHint : line.englishHint));
        }
    }
    return table;
}

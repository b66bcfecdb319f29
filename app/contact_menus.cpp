// The menu resources of the main window: one table holds both menu bars, German and English,
// with the same structure and command numbers, their hint texts and initial states.
#include "app/contact_base.h"

#include "platform/forms/wmenu.h"

namespace {

constexpr unsigned kChecked = WMenuState::Checked;
constexpr unsigned kDisabled = WMenuState::Disabled;

// Shorthands for the table below: a popup, a separator and an item.
ContactMenuLine popup(int level, const char* german, const char* english)
{
    return {level, 0, german, english};
}

ContactMenuLine separator(int level)
{
    return {level, 0, nullptr, nullptr};
}

ContactMenuLine item(int level, int command, const char* german, const char* english)
{
    return {level, command, german, english};
}

std::vector<ContactMenuLine> makeLines()
{
    std::vector<ContactMenuLine> lines = {
        popup(1, "&Datei", "&File"),
        item(2, 1001, "A&bmelden", "Logo&ff"),
        item(2, 1002, "A&nmelden", "Log&on"),
        separator(2),
        popup(2, "E&xport", "&Export"),
        {3, 1005, "Textdatei f\u00fcr &Outlook", "Text File for &Outlook", 0, 0,
         "Textdatei, die in das Outlook Adressbuch importiert werden kann.",
         "export text file that can be imported into the Outlook address book"},
        item(3, 1006, "Textdatei f\u00fcr &Serienbrief", "Text File for &Serial Letter"),
        item(2, 1007, "Import", "&Import"),
        separator(2),
        popup(2, "&Drucken", "&Print"),
        separator(3),
        {3, 1011, "&Tagesberichte", "Daily Reports", 0, 0, "Berichte ausgew\u00e4hlt nach Datum", ""},
        popup(3, "&Formulardruck", "&Form Printing"),
        separator(4),
        separator(2),
        popup(2, "E&mailarchiv", "E&mail Archive"),
        item(3, 1015, "&Emails abrufen", "&Read Emails"),
        item(3, 1016, "&Outlook Express EML-Dateien einlesen", "&Import Outlook Express EML-Files"),
        item(3, 1017, "O&utlook MSG-Dateien einlesen", "Import &Outlook MSG-Files"),
        {2, 1018, "&Synchronisieren", "&Synchronize", kDisabled, kDisabled},
        item(2, 1019, "B&eenden", "E&xit"),

        popup(1, "&Kontakte", "&Contact"),
        item(2, 1021, "&Geburtstagsliste", "&Birthdate List"),
        item(2, 1022, "&Wiedervorlage", "&Followup"),
        separator(2),
        {2, 1024, "Adresse(n) &\u00fcbergeben", "Relinquish Address &Ownership", 0, 0,
         "Den Besitz der Adresse an einen anderen Benutzer abtreten.",
         "Give Ownership of the address(es) to another user."},
        separator(2),
        popup(2, "Status", "Status"),
        item(3, 1027, "'Neue Adresse'  setzen/zur\u00fccksetzen", "Set/Reset 'New Address'"),
        item(3, 1028, "'Serienbrief, allgemein' setzen/zur\u00fccksetzen", "Set/Reset 'General Mailing'"),
        item(3, 1029, "'Aktueller Vorgang' setzen/zur\u00fccksetzen", "Set/Reset 'Currently Processing'"),
        item(3, 1030, "'Serienbrief einmal' setzen/zur\u00fccksetzen", "Set/Reset 'Mailing once'"),

        popup(1, "&Anzeige", "&View"),
        popup(2, "&Allgemein", "Gener&al"),
        item(3, 1033, "&Pers\u00f6nliche Einstellungen benutzen", "Use &Personal Settings"),
        {3, 1034, "&Globale Einstellungen benutzen", "Use &Global Settings", kChecked, kChecked},
        item(3, 1035, "g&ro\u00dfe Schrift", "&Large Font"),
        item(3, 1036, "&normale Schrift", "&Normal Font"),
        item(3, 1037, "&Wiedervorlage beim Programstart anzeigen", "Show &Followup on program start"),
        popup(2, "&Suchen", "&Search"),
        item(3, 1039, "&Spalten w\u00e4hlen", "&Select Columns"),
        item(3, 1040, "S&ortierung", "S&orting"),
        popup(2, "&Personen", "&Person"),
        item(3, 1042, "&Spalten w\u00e4hlen", "&Select Columns"),
        item(3, 1043, "S&ortierung", "S&orting"),
        item(3, 1044, "Geburtstagserinnerung konfigurieren", "Configure Birthdate Reminding"),
        popup(2, "&Berichte", "&Report"),
        item(3, 1046, "&Spalten w\u00e4hlen", "&Select Columns"),
        item(3, 1047, "S&ortierung", "S&orting"),
        popup(2, "Spr&ache", "&Language"),
        {3, 1049, "&Englisch", "&English", 0, kChecked},
        {3, 1050, "&Deutsch", "&German", kChecked, 0},

        popup(1, "&Einstellungen", "&Settings"),
        popup(2, "&Benutzer", "&User"),
        item(3, 1053, "&Passwort \u00e4ndern", "&Change Password"),
        item(3, 1054, "&Benutzer", "&User"),
        item(3, 1055, "&Gruppen", "&Groups"),
        popup(2, "&Adressen Klassifizierung", "&Address Classification"),
        item(3, 1057, "Adress-&Art", "Address &Type"),
        item(3, 1058, "&Kontaktart", "Address &Contact"),
        item(3, 1059, "&Firmengr\u00f6\u00dfe", "Company &Size"),
        item(3, 1060, "ABC-&Einteilung", "ABC &Grouping"),
        item(3, 1061, "&Branche", "&Business Type"),
        item(3, 1062, "&Interessengebiet", "&Interest"),
        item(3, 1063, "K&reditkarten-Firmen", "C&redit Card Instituts"),
        separator(3),
        item(3, 1065, "Freies Auswahlfeld &1", "Free Selection Field &1"),
        item(3, 1066, "Freies Auswahlfeld &2", "Free Selection Field &2"),
        item(3, 1067, "Freies Auswahlfeld &3", "Free Selection Field &3"),
        popup(2, "&Geographische Einstellungen", "Geographical &Settings"),
        item(3, 1069, "&L\u00e4nderkodes", "&Country Codes"),
        item(3, 1070, "&Gebiete", "&Area"),
        popup(2, "&Personen Einstellungen", "&Person Settings"),
        item(3, 1072, "Akademischer &Titel", "Academic &Title"),
        item(3, 1073, "&Anrede", "&Salutation"),
        item(3, 1074, "&Rang", "&Rank"),
        item(3, 1075, "&Funktion", "&Function"),
        item(3, 1076, "Auswahlfeld &1", "Free Selection Field &1"),
        popup(2, "Be&richte", "R&eport Settings"),
        item(3, 1078, "Be&richtsart", "&Report Type"),
        item(3, 1079, "&Einstellungen Datei Anh\u00e4ngen", "&File Attach Settings"),
        separator(2),
        popup(2, "D&okumente", "&Documents"),
        item(3, 1082, "&Einstellungen Email Archivierung", "&Settings Email archive"),
        item(3, 1083, "&Speicherort Emailanh\u00e4nge", "Storage Email &Attachments"),
        separator(2),
        popup(2, "&Datenbank", "&Database"),
        item(3, 1086, "&Datenbank ausw\u00e4hlen", "&Select Database"),
        item(3, 1087, "Datenbank &pr\u00fcfen und reparieren", "&Check and Repair Database"),
        separator(3),
        item(3, 1089, "Datenbankfelder &umbenennen", "&Rename database field names"),
        item(3, 1090, "Datenbankfeldnamen &wiederherstellen", "R&estore database field names"),
        popup(2, "&Synchronisation", "S&ynchronisation"),
        item(3, 1092, "&Palm PDA", "&Palm PDA"),
        item(3, 1093, "&rur.rorov", "&rur.rorov"),
        item(3, 1094, "&Windows Adressbuch", "&Windows Address Book"),
        popup(2, "&Externe Programme", "&External Tools"),
        item(3, 1096, "TAPI (Telefonieren mit dem PC)", "&TAPI (PC Telephony)"),

        popup(1, "&?", "&?"),
        {2, 1100, "&Hilfe", "&Help", 0, 0, "\u00d6ffnet die Anleitung als Windows Hilfe.", ""},
        {2, 1101, "&Anleitung", "&Manual", 0, 0,
         "\u00d6ffnet die Anleitung als druckbares Adobe Acrobat Document.",
         "opens the manual as Adobe Acrobat document. This can be printed!"},
        item(2, 1102, "&Info", "&About"),
    };
    return lines;
}

}  // namespace

const std::vector<ContactMenuLine>& ContactMenuLines()
{
    static const std::vector<ContactMenuLine> lines = makeLines();
    return lines;
}

std::vector<WMenuEntry> ContactMenuTable(bool german)
{
    std::vector<WMenuEntry> table;
    for (const ContactMenuLine& line : ContactMenuLines()) {
        if (!line.german) {
            table.push_back(WMenuEntry::Separator(line.level));
        } else if (line.command == 0) {
            table.push_back(WMenuEntry::Popup(line.level, german ? line.german : line.english));
        } else {
            table.push_back(WMenuEntry::Item(line.level, line.command,
                                             german ? line.german : line.english,
                                             german ? line.germanState : line.englishState,
                                             german ? line.germanHint : line.englishHint));
        }
    }
    return table;
}

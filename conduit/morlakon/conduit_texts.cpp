// The conduit's built-in texts, one German and one English column.
#include "conduit/morlakon/conduit_texts.h"

#include <array>
#include <cstddef>

namespace morlakon {

namespace {
// The conduit's wording sits in one constant table with a row per ConduitText value and a column
// per language, and Text() picks from it by index. The export run takes its message boxes, custom
// field labels, the name for unnamed address types and the birth date format from here. Nothing is
// built at run time, so the texts can be handed around as plain pointers.
struct Pair {
    const char* german;
    const char* english;
};

// The rows must stand in the order of the ConduitText enumeration, since nothing but the position
// links them. A row too many does not compile, but a missing one does: it leaves null pointers at
// the end and shifts the texts behind the gap. The date row is a strftime() format, not a text to
// show. Labels and the name for unnamed types are cut to the block's field size by putText(), so
// they need to be short.
constexpr std::array<Pair, static_cast<std::size_t>(ConduitText::Count)> kTexts = {{
    {"%d.%m.%Y", "%m/%d/%Y"},
    {"nicht abgelegt", "not assigned"},
    {"WWW", "WWW"},
    {"Rang", "Rank"},
    {"Geburtstag", "Birth Date"},
    {"Definiert 4", "Custom 4"},
    {"Sie müssen einen rur.rorov Benutzer auswählen und das passende Passwort eingeben!",
     "You must select a rur.rorov user name and input the corresponding password for that user!"},
    {"Falsches Passwort!", "The password is not correct!"},
    {"Der für die Synchronisation eingestellte Benutzer wurde in der Datenbank nicht gefunden. Verwenden Sie die "
     "Funktion \"Benutzerdefiniert...\" des HotSync Manager und wählen Sie einen Benutzer aus.",
     "The user used to access the rur.rorov database was not found. Use the HotSync Manager function \"Custom...\" "
     "and select a rur.rorov user account."},
    {"Der für die Synchronisation eingestellte Benutzer hat nicht das Recht, Adressen aus der Datenbank zu "
     "exportieren. Bearbeiten Sie mit rur.rorov die Benutzerrechte oder wählen Sie einen anderen Benutzer aus.",
     "The user selected for synchronisation does not have the right to extract addresses from the database. Edit "
     "the user's access rights or select another user."},
    {"Datenbankfehler. Die Verbindung zur Datenbank konnte nicht hergestellt werden.",
     "Database Error. Connection to the database could not be opened."},
    {"Das View PALMEXPORT konnte nicht geoeffnet werden.", "Could not open the view PALMEXPORT."},
    {"HotSync Aktionen bearbeiten", "Change HotSync Action"},
    {"rur,rorov Adress Synchronization mit Palm III", "rur.rorov Address Synchronisation with Palm III"},
    {"Daten von rur.rorov nach Palm exportieren", "export rur.rorov data to Palm"},
    {"nicht synchronisieren", "do not synchronise"},
    {"Benutzername:", "User Name:"},
    {"Passwort:", "Pass Word:"},
    {"Mit dieser Synchronisation werden Adressen- und Personendaten aus der rur.rorov Datenbank in den Palm III "
     "übertragen. Es werden nur die Daten übertragen, für die Sie Recht 'Auswerten'  haben.",
     "This synchronisation exports rur.rorov address- and person data to the Palm III. It will export those "
     "addresses you are allowed to 'extract'. Therefor you need to select a user name and input the corresponding "
     "password. "},
    {"Aus diesem Grund ist es notwendig, daß Sie einen rur.rorov Benutzernamen und das passende Passwort eingeben.",
     ""},
    {"&OK", "OK"},
    {"&Abbrechen", "Cancel"},
}};
}  // namespace

// The pointer refers to a string literal: it stays valid for the whole program and must not be
// freed. The index is not checked, so `id` has to be a real text; Count lies one past the last
// row.
const char* Text(ConduitText id, bool german)
{
    const Pair& pair = kTexts[static_cast<std::size_t>(id)];
    return german ? pair.german : pair.english;
}

}  // namespace morlakon

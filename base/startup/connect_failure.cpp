// The connection failure box of the main window's creation, in German and English.
#include "base/startup/connect_failure.h"

#include "platform/win/format_message.h"

namespace startup {

namespace {

constexpr int kGerman = 7;

}  // namespace

std::string ConnectFailureCaption(int primaryLanguage)
{
    return primaryLanguage == kGerman ? "Warnung: automatische Verbindung" : "Transaction AutoConnect Warning";
}

std::string ConnectFailureText(const std::string& dataSource, const std::string& connection,
                               const std::string& cause, int primaryLanguage)
{
    const bool german = primaryLanguage == kGerman;
    const std::string question =
        german ? "Möchten Sie das Programm beenden?" : "Do you wish to exit the program?";
    // The cause is SQLite's and the system's English text: shown as the technical detail it is.
    const std::string detail = cause.empty() ? cause : (german ? "Technische Angabe: " : "Technical detail: ") + cause;
    return win::formatMessage(
        german ? "Die automatische Verbindung zur Datenbank '%1' ist für die Transaktion '%2' fehlgeschlagen. %3"
               : "Automatic connection to the '%1' database failed for transaction '%2'. %3",
        {dataSource, connection, detail.empty() ? question : detail + "\r\n\r\n" + question});
}

}  // namespace startup

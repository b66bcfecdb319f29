// German counterparts of the start-up's fixed splash lines.
#include "base/startup/splash_lines.h"

#include "base/startup/startup_texts.h"

#include <array>
#include <string_view>
#include <utility>

namespace startup {

namespace {

constexpr int kGerman = 7;
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kGermanLines = {{
    {kSplashStarting, "rur.rorov wird gestartet"},
    {kSplashCheckingFiles, "Die Dateien von rur.rorov werden geprüft"},
    {kSplashCheckingOptionalFiles, "Optionale Dateien werden geprüft"},
    {kSplashCheckingDataSources, "Die Datenquellen werden geprüft"},
    {"Checking windows registry security settings", "Die Rechte an den Einstellungen werden geprüft"},
    {"Synchronization: downloading server db", "Synchronisation: die Serverdatenbank wird geholt"},
    {"Synchronization: uploading data", "Synchronisation: die Änderungen werden übertragen"},
    {"Synchronization: server DB not available after every retry, working with the local database",
     "Synchronisation: der Server ist nicht erreichbar, es wird mit der lokalen Datenbank gearbeitet"},
    {"Synchronization: download skipped, working with the local database",
     "Synchronisation: ohne Abgleich, es wird mit der lokalen Datenbank gearbeitet"},
    {"Creating search page", "Die Suchseite wird angelegt"},
    {"Creating address page", "Die Adressseite wird angelegt"},
    {"Creating person page", "Die Personenseite wird angelegt"},
    {"Creating report page", "Die Historie wird angelegt"},
    {"Creating email page", "Die E-Mail-Seite wird angelegt"},
}};

}  // namespace

std::string SplashCaption(int primaryLanguage)
{
    return primaryLanguage == kGerman ? "rur.rorov - Start ..." : "rur.rorov - starting ...";
}

std::string SplashLine(const std::string& line, int primaryLanguage)
{
    if (primaryLanguage != kGerman)
        return line;
    for (const auto& [english, german] : kGermanLines)
        if (line == english)
            return std::string(german);
    return line;
}

}  // namespace startup

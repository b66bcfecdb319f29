// German counterparts of the start-up's fixed splash lines.
#include "base/startup/splash_lines.h"

#include "base/startup/startup_texts.h"

#include <array>
#include <iterator>
#include <string_view>
#include <utility>

namespace startup {

namespace {

// Looks up each English start-up line in a table built at compile time and gives back its German
// text. SplashLine searches that table, while SplashCaption chooses between two literals without
// it. Both test only for language 7, so every other number gets English.
constexpr int kGerman = 7;
// The size follows kSplashLines: one row too many does not compile, but a forgotten row only
// leaves an empty pair at the end, and its line then stays English. The keys are the constants
// themselves, so a reworded English line still matches.
constexpr std::array<std::pair<std::string_view, std::string_view>, std::size(kSplashLines)> kGermanLines = {{
    {kSplashStarting, "rur.rorov wird gestartet"},
    {kSplashCheckingFiles, "Die Dateien von rur.rorov werden geprüft"},
    {kSplashCheckingOptionalFiles, "Optionale Dateien werden geprüft"},
    {kSplashCheckingDataSources, "Die Datenquellen werden geprüft"},
    {kSplashCheckingRegistry, "Die Rechte an den Einstellungen werden geprüft"},
    {kSplashSyncDownloading, "Synchronisation: die Serverdatenbank wird geholt"},
    {kSplashSyncUploading, "Synchronisation: die Änderungen werden übertragen"},
    {kSplashSyncServerGone,
     "Synchronisation: der Server ist nicht erreichbar, es wird mit der lokalen Datenbank gearbeitet"},
    {kSplashSyncSkipped, "Synchronisation: ohne Abgleich, es wird mit der lokalen Datenbank gearbeitet"},
    {kSplashSyncOpenElsewhere,
     "Synchronisation: die Datenbank ist in einem anderen Programm geöffnet, es wird mit der lokalen Datenbank "
     "gearbeitet"},
    {kSplashSearchPage, "Die Suchseite wird angelegt"},
    {kSplashAddressPage, "Die Adressseite wird angelegt"},
    {kSplashPersonPage, "Die Personenseite wird angelegt"},
    {kSplashReportPage, "Die Historie wird angelegt"},
    {kSplashEmailPage, "Die E-Mail-Seite wird angelegt"},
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
    // The whole line must match byte for byte; "Creating search page " with a trailing space would
    // fall through and come back in English.
    for (const auto& [english, german] : kGermanLines)
        if (line == english)
            return std::string(german);
    return line;
}

}  // namespace startup

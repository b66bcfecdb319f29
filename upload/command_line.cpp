// Splitting and reading the command line of rur.sync.
#include "upload/command_line.h"

#include <cctype>

namespace upload {

// Each argument is cut into words by one pass that carries an open quote and a started word from
// character to character; the words are then upper-cased and matched against the switches.
std::vector<std::string> splitCommandLine(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : text) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the quote test, so an empty pair of quotes still makes a word: a "" b gives
        // a, an empty word and b.
        inWord = true;
        if (c == '"' || c == '\'')
            quote = c;
        else
            word += c;
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

SyncSwitches parseSyncSwitches(const std::vector<std::string>& arguments)
{
    SyncSwitches switches;
    for (const std::string& argument : arguments) {
        for (std::string word : splitCommandLine(argument)) {
            // Without the cast, a byte above 127 could reach toupper as a negative value, which is
            // undefined.
            for (char& c : word)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (word == "/NOMESSAGEBOX")
                switches.noMessageBox = true;
            else if (word == "/RESTART")
                switches.restart = true;
        }
    }
    return switches;
}

}  // namespace upload

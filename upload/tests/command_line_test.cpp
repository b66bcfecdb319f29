// The command line of rur.sync: splitting, quotes and the two switches in any letter case.
#include "upload/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Quotes only stop blanks from splitting, so one may open inside a word: pre"fix and"post gives
// the single word prefix andpost. The other kind of quote within a quoted stretch is an ordinary
// character, an empty pair still yields one empty word, and an unclosed quote takes the rest of
// the text.
TEST(SyncCommandLine, SplitsAtBlanksAndKeepsQuotedStretchesWhole)
{
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"/RESTART", {"/RESTART"}},
        {"  a\tb   c ", {"a", "b", "c"}},
        {"\"/restart\"", {"/restart"}},
        {"'/Restart'", {"/Restart"}},
        {"\"two words\" x", {"two words", "x"}},
        {"pre\"fix and\"post", {"prefix andpost"}},
        {"'it\"s' \"it's\"", {"it\"s", "it's"}},
        {"\"\"", {""}},
        {"\"unclosed quote runs on", {"unclosed quote runs on"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload::splitCommandLine(c.text), c.words) << c.text;
}

// An argument may still carry its quotes or hold several words, yet a switch must match a whole
// word: /RESTARTX, RESTART without its slash and the shortened /NOMESSAGE set nothing.
TEST(SyncCommandLine, SwitchesAreFoundInAnyCaseAndQuoting)
{
    const struct {
        Words arguments;
        bool noMessageBox;
        bool restart;
    } cases[] = {
        {{}, false, false},
        {{"/RESTART"}, false, true},
        {{"/restart"}, false, true},
        {{"/Restart"}, false, true},
        {{"\"/restart\""}, false, true},
        {{"'/RESTART'"}, false, true},
        {{"/nomessagebox", "/restart"}, true, true},
        {{"/NOMESSAGEBOX /RESTART"}, true, true},  // one argument holding both words
        {{"/RESTARTX", "RESTART", "/NOMESSAGE"}, false, false},
        {{"/NOUPLOAD", "whatever"}, false, false},
    };
    for (const auto& c : cases) {
        const upload::SyncSwitches switches = upload::parseSyncSwitches(c.arguments);
        // Brackets keep argument boundaries visible in a failure: two arguments show as
        // [/nomessagebox][/restart], one holding both as [/NOMESSAGEBOX /RESTART].
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += "[" + a + "]";
        EXPECT_EQ(switches.noMessageBox, c.noMessageBox) << shown;
        EXPECT_EQ(switches.restart, c.restart) << shown;
    }
}

}  // namespace

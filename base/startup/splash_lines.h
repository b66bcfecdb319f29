// The splash window's fixed lines in the program's language. The main window and its pages
// write the lines of their start in English before the UI texts are loaded; the splash window
// shows each in German when the program speaks German. The debug log keeps the English.
#pragma once

#include <string>

namespace startup {

// The splash window's caption before the UI texts are loaded.
std::string SplashCaption(int primaryLanguage);

// A fixed start-up line as the language writes it (German for primary language 7); a line the
// start-up does not write, such as one taken from the UI texts, comes back unchanged.
std::string SplashLine(const std::string& line, int primaryLanguage);

}  // namespace startup

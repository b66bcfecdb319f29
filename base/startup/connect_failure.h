// The box that tells a connection to the database failed while the main window is made, before
// the UI texts are loaded: its caption and text in the program's language.
#pragma once

#include <string>

namespace startup {

// The caption of the box (German for primary language 7, else English).
std::string ConnectFailureCaption(int primaryLanguage);

// Names the data source, the connection and the cause (the database's and the system's own
// words, with the file), then asks whether the program shall end.
std::string ConnectFailureText(const std::string& dataSource, const std::string& connection,
                               const std::string& cause, int primaryLanguage);

}  // namespace startup

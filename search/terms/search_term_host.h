// What a term collection needs of the program around it: the debug log and message boxes.
// The main window provides it; while a collection has none, it writes no log line and shows
// no box.
#pragma once

#include <string>

class SearchTermHost {
public:
    virtual void WriteDebugLog(const std::string& text, int level) = 0;
    // A box with an OK button and no owner.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // The language the wording of conditions writes dates in (7 German, 9 English).
    virtual int GetWordingLanguage() const { return 9; }

protected:
    ~SearchTermHost() = default;
};

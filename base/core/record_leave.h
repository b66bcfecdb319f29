// Leaving a record while an edit is still pending or kept: the one rule that every way out of a
// record follows (every change of the main window's current record, which its record setters
// pass, whichever page or window starts it; the close of the main window, Exit, Log off and Log
// on, a language switch, the close of the follow-up window, another entry of a page's list). The pending edit is saved; an
// edit the write path refused (its journal file could not be written) is tried once more, and
// when it is refused again the user is asked once: try again, discard it, or stay on the record
// with the text in its box. Without anybody to ask (the program ends by a signal) the text
// still refused is handed to `unasked`, which writes it into the log, and the way out goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A text a box keeps because its save could not be stored: the column, the record it was typed
// for (an address, a person, a history entry or a follow-up) and the text.
struct KeptEdit {
    std::string column;
    int recordId = 0;
    std::string text;
};

enum class LeaveAnswer { TryAgain, Discard, Stay };

struct LeaveSteps {
    // Saves every pending and kept edit once; returns the edits still kept afterwards.
    std::function<std::vector<KeptEdit>()> save;
    // Drops the kept edits; the boxes show the stored values again.
    std::function<void()> discard;
    // Asked once after each refused attempt. Empty: nobody can answer.
    std::function<LeaveAnswer()> ask;
    // With nobody to ask: the edits that stay refused, before the way out goes on.
    std::function<void(const std::vector<KeptEdit>&)> unasked;
};

// True when the way out may go on (everything stored, or discarded, or nobody to ask); false
// when the user stays on the record.
bool LeaveRecord(const LeaveSteps& steps);

// The line of the log that keeps a text the program could not store when it ended unasked.
std::string KeptEditLogLine(const std::string& function, const KeptEdit& edit);

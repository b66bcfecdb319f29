// The rule for leaving a record with a pending or refused edit.
#include "base/core/record_leave.h"

// Repeats the save until no edit stays kept, nobody can be asked or an answer settles it; only
// Stay returns false.
bool LeaveRecord(const LeaveSteps& steps)
{
    for (;;) {
        const std::vector<KeptEdit> kept = steps.save ? steps.save() : std::vector<KeptEdit>{};
        if (kept.empty())
            return true;
        if (!steps.ask) {
            if (steps.unasked)
                steps.unasked(kept);
            return true;
        }
        switch (steps.ask()) {
        case LeaveAnswer::TryAgain:
            // Continues the for loop, so save runs again and a further refusal asks again.
            continue;
        case LeaveAnswer::Discard:
            if (steps.discard)
                steps.discard();
            return true;
        case LeaveAnswer::Stay:
            return false;
        }
    }
}

// The text stands last and in quotes, so an empty one still shows as ''.
std::string KeptEditLogLine(const std::string& function, const KeptEdit& edit)
{
    return function + " - change not saved, the program ends: " + edit.column + " of record " +
           std::to_string(edit.recordId) + " = '" + edit.text + "'";
}

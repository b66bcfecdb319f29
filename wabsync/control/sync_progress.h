// What the sync window shows of the control's status copy, without the window: the status text
// and the share of the whole run each step stands for, the two progress bars and their texts,
// and the time of the last completed run.
#pragma once

#include <functional>
#include <optional>
#include <string>

// The share of the run done before the current step (base) and the share the step itself
// stands for (weight), both in percent.
struct SyncProgressWeights {
    int base = 0;
    int weight = 0;
};

struct SyncStatusView {
    std::string tag;  // UI-text tag of the status text
    std::optional<SyncProgressWeights> weights;  // none: the weights stay as they were
    bool showLastSyncTime = false;  // the last sync time is shown again
};

// The view of a status; a run that removes the program's entries (deletesAll) ends with texts of
// its own, so its end never reads as a mirror run's.
SyncStatusView SyncStatusViewOf(int status, bool deletesAll = false);

struct SyncProgressView {
    std::string totalText;
    std::string detailText;
    // Bar positions 0..1000; none: the bar stays where it was.
    std::optional<int> totalBar;
    std::optional<int> detailBar;
};

// The bars and texts of a status with the step's counts; 13 is "no process".
SyncProgressView SyncProgressOf(int status, int stepTotal, int stepDone, SyncProgressWeights weights);

// A local date number as the language writes a date and time ("07.03.2026 09:05" in German,
// "07/03/2026 09:05" in English); empty for the zero date or one that is no date.
std::string FormatLastSyncTime(double date, int primaryLanguage);

// The line that tells of the address-book files a run skipped because they cannot be read, in
// the language of `uiText`; empty when it skipped none.
std::string SkippedFilesNote(int skipped, const std::function<std::string(const std::string&)>& uiText);

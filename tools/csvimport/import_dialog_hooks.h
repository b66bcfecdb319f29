// What the CSV import dialog asks of the main window beyond ContactServices: the progress
// window of a run and the two states that decide whether the restart hint is shown on close.
// A missing entry leaves the run without a progress window and the hint always shown.
#pragma once

#include "base/core/progress_window.h"

#include <functional>
#include <memory>
#include <string>

// The progress window of one import run, with its Cancel button.
using ImportProgress = ProgressWindow;

struct ImportDialogHooks {
    std::function<std::unique_ptr<ImportProgress>()> startProgress;
    // The program restarts for synchronisation, or is closing: no restart hint then.
    std::function<bool()> isRestartRequested;
    std::function<bool()> isClosing;
};

// What the CSV import dialog asks of the main window beyond ContactServices: the progress
// window of a run and the two states that decide whether the restart hint is shown on close.
// A missing entry leaves the run without a progress window and the hint always shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The progress window of one import run, with its Cancel button.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    virtual void SetCaptionText(const std::string& text) = 0;
    virtual void SetInfoText(const std::string& text) = 0;
    virtual void SetActionText(const std::string& text) = 0;
    virtual void SetRange(std::int32_t start, std::int32_t end) = 0;
    virtual void SetPosition(std::int32_t position) = 0;
    virtual bool IsCancelled() = 0;
    // Closes the window; the object is not used afterwards.
    virtual void Finish() = 0;
};

struct ImportDialogHooks {
    std::function<std::unique_ptr<ImportProgress>()> startProgress;
    // The program restarts for synchronisation, or is closing: no restart hint then.
    std::function<bool()> isRestartRequested;
    std::function<bool()> isClosing;
};

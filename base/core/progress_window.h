// The progress window a long operation shows over the main window (a walk over the search
// result, an export, an import): texts, a 32-bit range, the position and its Cancel button.
// Pages and dialogs get one from their hooks; the main window makes it.
#pragma once

#include <cstdint>
#include <string>

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void SetCaptionText(const std::string& text) = 0;
    virtual void SetInfoText(const std::string& text) = 0;
    virtual void SetActionText(const std::string& text) = 0;
    virtual void SetRange(std::int32_t start, std::int32_t end) = 0;
    virtual void SetPosition(std::int32_t position) = 0;
    virtual bool IsCancelled() = 0;
    // Closes the window; the object is not used afterwards.
    virtual void Finish() = 0;
};

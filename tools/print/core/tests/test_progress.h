// A progress window for the print tests: records texts, range and positions, and cancels when
// told to at a given call of IsCancelled.
#pragma once

#include "base/core/progress_window.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingProgress : public ProgressWindow {
public:
    void SetCaptionText(const std::string& text) override { caption = text; }
    void SetInfoText(const std::string& text) override { info = text; }
    void SetActionText(const std::string& text) override { actions.push_back(text); }
    void SetRange(std::int32_t start, std::int32_t end) override
    {
        rangeStart = start;
        rangeEnd = end;
    }
    void SetPosition(std::int32_t position) override { positions.push_back(position); }
    bool IsCancelled() override
    {
        ++cancelQuestions;
        questionActions.push_back(actions.empty() ? std::string() : actions.back());
        return cancelAt > 0 && cancelQuestions >= cancelAt;
    }
    // How often Cancel was asked while the action text was `action`.
    int QuestionsDuring(const std::string& action) const
    {
        int count = 0;
        for (const std::string& at : questionActions)
            count += at == action;
        return count;
    }
    void Finish() override { finished = true; }

    std::string caption, info;
    std::vector<std::string> actions;
    std::int32_t rangeStart = -1, rangeEnd = -1;
    std::vector<std::int32_t> positions;
    int cancelQuestions = 0;
    std::vector<std::string> questionActions;  // the action text shown at each question
    int cancelAt = 0;  // 0: never
    bool finished = false;
};

// The progress window of the search page's walks and of the CSV import: their progress calls
// handed to a ProgressCancelForm.
#include "app/search_progress_window.h"

#include "app/contact.h"
#include "app/progress_cancel_form.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/weventlevel.h"

namespace {

class ProgressCancelWindow : public ProgressWindow {
public:
    explicit ProgressCancelWindow(Contact& mainWindow) : form_(ProgressCancelForm::Start())
    {
        form_->MainWindow = &mainWindow;
        // The page works on this thread; the window opens before the work begins. What was
        // left to be told later (a refusal of the box the command's click left) waits until
        // the window has closed: the window, modal, would take its input.
        const WorkEventPass pass;
        ProcessPendingEvents();
    }

    ~ProgressCancelWindow() override { Finish(); }

    void SetCaptionText(const std::string& text) override
    {
        if (form_)
            form_->SetCaptionText(text);
    }
    void SetInfoText(const std::string& text) override
    {
        if (form_)
            form_->SetInfoText(text);
    }
    void SetActionText(const std::string& text) override
    {
        if (form_)
            form_->SetActionText(text);
    }
    void SetRange(std::int32_t start, std::int32_t end) override
    {
        if (form_) {
            form_->RangeMinimum = start;
            form_->RangeMaximum = end;
        }
    }
    void SetPosition(std::int32_t position) override
    {
        if (form_)
            form_->SetPosition(position);
    }
    bool IsCancelled() override
    {
        if (!form_ || !form_->IsCancelled())
            return false;
        // Nothing more to cancel once the walk stops.
        form_->EnableCancel(false);
        return true;
    }
    void Finish() override
    {
        // End frees the form once its window is gone; it is not touched afterwards.
        if (form_)
            form_->End();
        form_ = nullptr;
    }

private:
    ProgressCancelForm* form_;
};

}  // namespace

std::unique_ptr<SearchProgress> StartSearchProgress(Contact& mainWindow)
{
    return std::make_unique<ProgressCancelWindow>(mainWindow);
}

std::unique_ptr<ImportProgress> StartImportProgress(Contact& mainWindow)
{
    return std::make_unique<ProgressCancelWindow>(mainWindow);
}

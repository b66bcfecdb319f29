// The progress window: its controls, the percentage display, the Cancel question and the end
// protocol that frees the object once both the caller and the window are done with it.
#include "app/progress_cancel_form.h"

#include "app/contact.h"
#include "base/core/progress_percentage.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wclosesignals.h"
#include "platform/forms/weventlevel.h"
#include "platform/forms/wlayout.h"
#include "platform/win/clock.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace {

// How often a caller on the GUI thread lets window events through: ten times a second, the
// pace a person reads the percentage at and a click on Cancel is answered at. Each time costs
// the caller the window's painting, so more often only holds the work up.
constexpr std::chrono::milliseconds kEventPassInterval{100};

// How often window events were let through, by every progress window of the process.
std::atomic<std::int64_t> eventPasses{0};

// The objects not yet freed, so that a main window that goes first can leave them.
std::mutex liveFormsMutex;
std::set<ProgressCancelForm*>& liveForms()
{
    static std::set<ProgressCancelForm*> forms;
    return forms;
}

std::string percentageText(std::uint16_t percentage)
{
    return win::formatMessage("%1!3d! %%", {static_cast<unsigned>(percentage)});
}

}  // namespace

__ProgressCancelForm_Base::__ProgressCancelForm_Base()
{
    SetName("ProgressCancelForm");
    WFormResource resource;
    resource.dialogRect = {0, 0, 258, 82};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    // A caption bar without system menu or close box; input to other windows waits.
    resource.frame = WFormFrame::CaptionOnly;
    resource.applicationModal = true;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__ProgressCancelForm_Base::CreateChildren);
}

bool __ProgressCancelForm_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(progb_progress), .id = 101, .rect = {10, 40, 210, 10}},
        {.slot = W_MEMBER(lbl_progress_information), .id = 102, .rect = {10, 5, 240, 20}},
        {.slot = W_MEMBER(lbl_progress_progress), .id = 103, .rect = {225, 40, 26, 10},
         .style = WStyle::AlignRight},
        {.slot = W_MEMBER(btn_progress_cancel), .id = 104, .rect = {100, 60, 60, 14},
         .text = "&Cancel"},
        {.slot = W_MEMBER(lbl_progress_action), .id = 105, .rect = {10, 30, 240, 8}},
    });
    return false;
}

ProgressCancelForm::ProgressCancelForm()
{
    // After the base has made the controls.
    InsertEventHandler(WEvent::Create, 1, this, &ProgressCancelForm::ProgressCancelForm_Create);
    AddEventHandler(WEvent::Show, this, &ProgressCancelForm::ProgressCancelForm_Show);
    AddEventHandler(WEvent::Destroy, this, &ProgressCancelForm::ProgressCancelForm_Destroy);
    std::lock_guard lock(liveFormsMutex);
    liveForms().insert(this);
}

ProgressCancelForm::~ProgressCancelForm()
{
    log("ProgressCancelForm::~ProgressCancelForm()", debuglog::kTrace);
    std::lock_guard lock(liveFormsMutex);
    liveForms().erase(this);
}

void ProgressCancelForm::ForgetMainWindow(const Contact* mainWindow)
{
    std::lock_guard lock(liveFormsMutex);
    for (ProgressCancelForm* form : liveForms())
        if (form->MainWindow == mainWindow)
            form->MainWindow = nullptr;
}

ProgressCancelForm* ProgressCancelForm::Start()
{
    auto* form = new ProgressCancelForm;
    HMessageBox::SetSystemModal(true);
    EnsureGuiApplication();
    PostToGuiThread([form] {
        if (!form->Create(nullptr)) {
            form->windowGone_ = true;
            form->releaseWhenDone();
        }
    });
    return form;
}

void ProgressCancelForm::onGuiThread(std::function<void()> work)
{
    if (IsGuiThread())
        work();
    else
        PostToGuiThread(std::move(work));
}

void ProgressCancelForm::keepResponsive()
{
    if (!IsGuiThread())
        return;
    const win::Clock::TimePoint now = win::ProgramClock().Now();
    if (lastEventPass_ && now - *lastEventPass_ < kEventPassInterval)
        return;
    lastEventPass_ = now;
    ++eventPasses;
    const WorkEventPass pass;
    ProcessWindowEvents();
}

std::int64_t ProgressCancelForm::EventPasses()
{
    return eventPasses.load();
}

void ProgressCancelForm::log(const char* text, int level)
{
    if (MainWindow)
        MainWindow->WriteDebugLog(text, level);
}

bool ProgressCancelForm::setStoredText(
    std::string& stored, const char* text,
    std::function<void(ProgressCancelForm*, const std::string&)> show)
{
    if (!text)
        return false;
    const std::string value(text);
    {
        std::lock_guard lock(textMutex_);
        stored = value;
    }
    if (windowOpen_.load()) {
        onGuiThread([this, show = std::move(show), value] {
            if (windowOpen_.load())
                show(this, value);
        });
    }
    return true;
}

bool ProgressCancelForm::SetCaptionText(const char* text)
{
    return setStoredText(captionText_, text, [](ProgressCancelForm* form, const std::string& value) {
        form->SetText(value);
    });
}

bool ProgressCancelForm::SetInfoText(const char* text)
{
    return setStoredText(infoText_, text, [](ProgressCancelForm* form, const std::string& value) {
        if (form->lbl_progress_information)
            form->lbl_progress_information->SetText(value);
    });
}

bool ProgressCancelForm::SetActionText(const char* text)
{
    return setStoredText(actionText_, text, [](ProgressCancelForm* form, const std::string& value) {
        if (form->lbl_progress_action)
            form->lbl_progress_action->SetText(value);
    });
}

bool ProgressCancelForm::SetPosition(std::int32_t position)
{
    if (MainWindow)
        MainWindow->ResetIdleTimer();
    keepResponsive();
    if (!windowOpen_.load())
        return false;
    std::uint16_t percentage = 0;
    if (!progressPercentage(position, RangeMinimum, RangeMaximum, percentage))
        return true;
    if (percentage == lastPercentage_.load())
        return true;
    lastPercentage_ = percentage;
    onGuiThread([this, percentage] {
        if (!windowOpen_.load())
            return;
        if (progb_progress)
            progb_progress->SetPosition(percentage);
        if (lbl_progress_progress)
            lbl_progress_progress->SetText(percentageText(percentage));
    });
    return true;
}

bool ProgressCancelForm::IsCancelled()
{
    keepResponsive();
    // A program asked to end by a signal stops its work as a Cancel does.
    return cancelled_.load() || CloseSignalReceived();
}

bool ProgressCancelForm::EnableCancel(bool on)
{
    if (windowOpen_.load()) {
        onGuiThread([this, on] {
            if (windowOpen_.load() && btn_progress_cancel)
                btn_progress_cancel->Enable(on);
        });
    }
    return true;
}

bool ProgressCancelForm::End()
{
    endRequested_ = true;
    bool posted = false;
    if (IsGuiThread()) {
        posted = IsCreated() && PostClose();
        releaseWhenDone();
    } else {
        posted = PostClose();
        onGuiThread([this] { releaseWhenDone(); });
    }
    return posted;
}

bool ProgressCancelForm::ProgressCancelForm_Create(WObject*, WEventData*)
{
    if (Contact* mainForm = GetMainForm())
        mainForm->RegisterPopup(this);
    HMessageBox::SetSystemModal(true);
    log("ProgressCancelForm::ProgressCancelForm_Create", debuglog::kTrace);
    if (btn_progress_cancel) {
        btn_progress_cancel->SetText(GetUiText("progress_cancel"));
        btn_progress_cancel->AddEventHandler(WEvent::Click, this,
                                             &ProgressCancelForm::btn_progress_cancel_Click);
    }
    if (progb_progress) {
        progb_progress->SetRange(0, 100);
        progb_progress->SetPosition(0);
    }
    {
        std::lock_guard lock(textMutex_);
        if (lbl_progress_information)
            lbl_progress_information->SetText(infoText_);
        if (lbl_progress_action)
            lbl_progress_action->SetText(actionText_);
        SetText(captionText_);
    }
    if (lbl_progress_progress)
        lbl_progress_progress->SetText("0 %");
    BringToForeground();
    windowOpen_ = true;
    return false;
}

bool ProgressCancelForm::ProgressCancelForm_Show(WObject*, WEventData*)
{
    placeOverMainWindow();
    if (endRequested_.load())
        PostClose();
    return false;
}

void ProgressCancelForm::placeOverMainWindow()
{
    // The window has no owner, so that it never holds the main window up; it stands centred
    // over it all the same, inside the screen's work area.
    CenterOver(MainWindow);
}

bool ProgressCancelForm::ProgressCancelForm_Destroy(WObject*, WEventData*)
{
    windowOpen_ = false;
    log("ProgressCancelForm::ProgressCancelForm_Destroy", debuglog::kTrace);
    if (Contact* mainForm = GetMainForm())
        mainForm->UnregisterPopup(this);
    HMessageBox::SetSystemModal(false);
    if (btn_progress_cancel)
        btn_progress_cancel->RemoveEventHandlers(this);
    windowGone_ = true;
    // Freed from the event loop, once this handler and the closing that called it are done.
    PostToGuiThread([this] { releaseWhenDone(); });
    return false;
}

bool ProgressCancelForm::btn_progress_cancel_Click(WObject*, WEventData*)
{
    const int answer = HMessageBox::Ask(this, MB_YESNO | MB_ICONQUESTION, GetText(),
                                        GetUiText("progress_querycancel"));
    if (answer == IDYES) {
        cancelled_ = true;
        log("ProgressCancelForm::btn_progress_cancel_Click - aborted by user",
            debuglog::kImportant);
    }
    return true;
}

void ProgressCancelForm::releaseWhenDone()
{
    if (!windowGone_ || !endRequested_.load() || releaseQueued_)
        return;
    releaseQueued_ = true;
    PostToGuiThread([this] { delete this; });
}

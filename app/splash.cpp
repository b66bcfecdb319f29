// The splash window and its message list.
#include "app/splash.h"

#include "base/startup/splash_lines.h"
#include "base/ui/program_pictures.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtoolkitlanguage.h"

namespace {

// The labels' red.
constexpr int kTextRed = 153, kTextGreen = 0, kTextBlue = 51;
constexpr int kWhite = 0xFFFFFF;

}  // namespace

__Splash_Base::__Splash_Base()
{
    SetName("Splash");
    WFormResource resource;
    resource.caption = startup::SplashCaption(ToolkitLanguage());
    resource.dialogRect = {0, 0, 258, 206};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    resource.frame = WFormFrame::Splash;
    resource.backgroundColor = kWhite;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__Splash_Base::CreateChildren);
}

bool __Splash_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lb_splash_messages), .id = 101, .rect = {5, 125, 246, 60},
         .style = WStyle::Disabled},
        {.slot = W_MEMBER(pb_splash_logo), .id = 102, .rect = {95, 30, 55, 51},
         .picture = LogoBitmapPath()},
        {.slot = W_MEMBER(lbl_splash_qortarvo), .id = 103, .rect = {95, 10, 53, 14},
         .text = "rur.rorov", .font = "14.Impact"},
        {.slot = W_MEMBER(lbl_splash_german), .id = 104, .rect = {25, 90, 195, 10},
         .style = WStyle::AlignCenter, .text = "Kontakt- und Adressverwaltung",
         .font = "10.MS Sans Serif.Bold"},
        {.slot = W_MEMBER(lbl_splash_english), .id = 105, .rect = {60, 105, 131, 10},
         .style = WStyle::AlignCenter, .text = "Contact and address manager",
         .font = "10.MS Sans Serif.Bold"},
    });
    for (WLabel* label : {lbl_splash_qortarvo, lbl_splash_german, lbl_splash_english}) {
        if (label)
            label->SetTextColor(kTextRed, kTextGreen, kTextBlue);
    }
    return false;
}

bool Splash::AddMessage(const std::string& text)
{
    if (text.empty() || !lb_splash_messages)
        return false;
    const int index = lb_splash_messages->AddItem(text);
    const bool added = index >= 0;
    // The start-up work keeps the message loop from running: paint now, but not more than once
    // a frame; a line added within the frame shows with the next repaint. The newest line is
    // selected and scrolled into view only for a repaint: each selection lays the list out anew.
    if (IsCreated()) {
        const auto now = clock_();
        if (!lastRepaint_ || now - *lastRepaint_ >= kFrame) {
            lastRepaint_ = now;
            ++repaints_;
            const int newest = lb_splash_messages->GetCount() - 1;
            lb_splash_messages->SetSelected(newest);
            lb_splash_messages->ScrollTo(newest);
            Update();
            ProcessWindowEvents(false);
        }
    }
    return added;
}

void Splash::Shown()
{
    if (!IsCreated())
        return;
    ProcessWindowEvents(false);
    lastRepaint_ = clock_();
}

bool Splash::SetCaption(const std::string& text)
{
    if (!IsCreated())
        return false;
    SetText(text);
    return true;
}

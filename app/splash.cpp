// The splash window and its message list.
#include "app/splash.h"

#include "app/form_controls.h"
#include "app/program_pictures.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wlists.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPalette>
#include <QWidget>

namespace {

// The labels' red.
constexpr int kTextRed = 153, kTextGreen = 0, kTextBlue = 51;

}  // namespace

__Splash_Base::__Splash_Base()
{
    SetName("Splash");
    WFormSpec spec;
    spec.caption = "rur.rorov - starting ...";
    spec.dialogRect = {0, 0, 258, 206};
    spec.font = "8.MS Sans Serif";
    spec.sizable = false;
    SetFormSpec(spec);
    AddEventHandler(WEvent::Create, this, &__Splash_Base::CreateChildren);
    AddEventHandler(WEvent::Destroy, this, &__Splash_Base::ReleaseChildren);
}

QWidget* __Splash_Base::createWindow(QWidget* parent)
{
    QWidget* window = WModelessDialog::createWindow(parent);
    window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
}

bool __Splash_Base::CreateChildren(WObject*, WEventData*)
{
    lb_splash_messages = CreateFormControl<WListBox>(this, 101, "lb_splash_messages",
                                                     {5, 125, 246, 60}, WStyle::Disabled);
    pb_splash_logo = CreateFormControl<WPictureBox>(this, 102, "pb_splash_logo", {95, 30, 55, 51});
    lbl_splash_qortarvo = CreateFormControl<WLabel>(this, 103, "lbl_splash_qortarvo",
                                                    {95, 10, 53, 14}, 0, "rur.rorov");
    lbl_splash_german = CreateFormControl<WLabel>(this, 104, "lbl_splash_german",
                                                  {25, 90, 195, 10}, WStyle::AlignCenter,
                                                  "Kontakt- und Adressverwaltung");
    lbl_splash_english = CreateFormControl<WLabel>(this, 105, "lbl_splash_english",
                                                   {60, 105, 131, 10}, WStyle::AlignCenter,
                                                   "Contact and address manager");
    if (lbl_splash_qortarvo)
        lbl_splash_qortarvo->SetFont("14.Impact");
    for (WLabel* label : {lbl_splash_qortarvo, lbl_splash_german, lbl_splash_english}) {
        if (!label)
            continue;
        label->SetTextColor(kTextRed, kTextGreen, kTextBlue);
        if (label != lbl_splash_qortarvo)
            label->SetFont("10.MS Sans Serif.Bold");
    }
    if (pb_splash_logo)
        pb_splash_logo->SetBitmap(WBitmap(LogoBitmapPath()));
    SetControlOrder();
    return false;
}

bool __Splash_Base::ReleaseChildren(WObject*, WEventData*)
{
    lb_splash_messages = nullptr;
    pb_splash_logo = nullptr;
    lbl_splash_qortarvo = lbl_splash_german = lbl_splash_english = nullptr;
    return false;
}

bool Splash::AddMessage(const std::string& text)
{
    if (text.empty() || !lb_splash_messages)
        return false;
    const int index = lb_splash_messages->AddItem(text);
    const bool added = index >= 0;
    if (added) {
        lb_splash_messages->SetSelected(index);
        if (auto* list = qobject_cast<QListWidget*>(lb_splash_messages->GetWidget()))
            list->scrollToItem(list->item(index));
    }
    // The start-up work keeps the message loop from running: paint now.
    if (QWidget* window = GetWidget()) {
        window->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return added;
}

bool Splash::SetCaption(const std::string& text)
{
    if (!IsCreated())
        return false;
    SetText(text);
    return true;
}

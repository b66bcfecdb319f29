// The window description of the main window and its default close.
#include "app/contact_base.h"

#include "platform/forms/wapplication.h"

__Contact_Base::__Contact_Base()
{
    SetName("Contact");
    WFormSpec spec;
    spec.caption = "rur.rorov";
    spec.dialogRect = {55, 119, 533, 328};
    spec.font = "8.MS Sans Serif";
    spec.sizable = true;
    SetFormSpec(spec);
    AddEventHandler(WEvent::Close, this, &__Contact_Base::DefaultClose);
}

__Contact_Base::~__Contact_Base() = default;

bool __Contact_Base::DefaultClose(WObject*, WEventData*)
{
    Destroy();
    PostQuitMessage(0);
    return true;
}

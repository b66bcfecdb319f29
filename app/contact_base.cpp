// The window description of the main window and its default close.
#include "app/contact_base.h"

#include "platform/forms/wapplication.h"

__Contact_Base::__Contact_Base()
{
    SetName("Contact");
    WFormResource resource;
    resource.caption = "rur.rorov";
    resource.dialogRect = {55, 119, 533, 328};
    resource.font = "8.MS Sans Serif";
    resource.sizable = true;
    SetFormResource(resource);
    AddEventHandler(WEvent::Close, this, &__Contact_Base::DefaultClose);
}

__Contact_Base::~__Contact_Base() = default;

bool __Contact_Base::DefaultClose(WObject*, WEventData*)
{
    Destroy();
    PostQuitMessage(0);
    return true;
}

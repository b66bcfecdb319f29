// __Contact_Base: the generated layer of the main window. It describes the window itself
// (place, size, font, caption) and its default close, which destroys the window and ends the
// message loop of the application's main window with 0. The tab pages, menus, connections
// and queries of the window's layout are added here as they come.
#pragma once

#include "platform/forms/wform.h"

class __Contact_Base : public WForm {
public:
    __Contact_Base();
    ~__Contact_Base() override;

protected:
    // Destroys the window; for the application's main window also posts the quit message 0.
    bool DefaultClose(WObject* source, WEventData* data);
};

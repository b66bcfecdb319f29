// ModalHost: the one thing the message box and the file dialog need of the main window - its
// modal counter, which holds the idle watchdog off (no idle restart) while a box or dialog is
// open, and the window that owns a box that names no owner. Nothing but those two reads it.
#pragma once

class WForm;

class ModalHost {
public:
    virtual ~ModalHost() = default;

    // leaving false: a modal box or dialog opens; true: it closed.
    virtual bool ModalBusy(bool leaving) = 0;
    // The owner of boxes that name none; null where there is none.
    virtual WForm* GetMainWindow() = 0;
};

// The host the boxes report to, or null: then a box counts nowhere and has no default owner.
// The main window sets itself when it is made and clears it when it goes; a test that checks
// the counting sets its own. Safe to read from any thread.
ModalHost* GetModalHost();
void SetModalHost(ModalHost* host);

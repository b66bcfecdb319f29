// CopyClipboardSettings: the modal dialog in which the user chooses the default layout of the
// address block that the address and person pages copy to the clipboard, and the pages' settings
// command, which stores the choice in CopyClipboardDefault (core/clipboard_settings.h).
#pragma once

#include "platform/forms/wform.h"

class ContactServices;
class WCommandButton;
class WFrame;
class WLabel;
class WOptionButton;

// The generated layer: the dialog resource "ID_CopyClipboardSettings" and its controls.
class __CopyClipboardSettings_Base : public WDialog {
public:
    __CopyClipboardSettings_Base();

    WLabel* lbl_clipboard_info = nullptr;
    WFrame* gb_clipboard_default = nullptr;
    WOptionButton* rb_clipboard_street = nullptr;
    WOptionButton* rb_clipboard_pobox = nullptr;
    WOptionButton* rb_clipboard_fax = nullptr;
    WCommandButton* btn_clipboard_ok = nullptr;
    WCommandButton* btn_clipboard_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class CopyClipboardSettings : public __CopyClipboardSettings_Base {
public:
    explicit CopyClipboardSettings(ContactServices& services);

    // The layout number: set before Create, the choice after OK (1 street, 2 post-office box,
    // 3 fax); Cancel leaves it as it was.
    int mode = 0;

    // Runs the dialog modally: the chosen layout after OK, 0 after Cancel or closing.
    int Create(WForm* parent);

    bool btn_clipboard_ok_Click(WObject* source, WEventData* data);
    bool btn_clipboard_cancel_Click(WObject* source, WEventData* data);

private:
    bool CopyClipboardSettings_Create(WObject* source, WEventData* data);
    bool CopyClipboardSettings_Destroy(WObject* source, WEventData* data);

    ContactServices& services_;
};

// The pages' clipboard settings command: the dialog preset from CopyClipboardDefault; a chosen
// layout is stored there. Returns the stored layout, 0 when nothing was stored.
int RunClipboardSettings(WForm* owner, ContactServices& services);

// The file dialog's modal counting, default extension and file type.
#include "base/ui/hfiledialog.h"

#include "base/ui/hmessagebox.h"
#include "base/ui/modal_host.h"
#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"

HFileDialog::HFileDialog()
{
    AddEventHandler(WEvent::Create, this, &HFileDialog::HFileDialog_Create);
    AddEventHandler(WEvent::FileTypeChange, this, &HFileDialog::HFileDialog_FileTypeChange);
    // A file is never replaced unasked, whichever command chose it; No is the default answer.
    SetReplaceQuestion([this](const std::string& path) {
        const std::string caption = GetTitle().empty() ? GetUiText("contact_caption") : GetTitle();
        // Yes alone allows the replacement; every other answer refuses it. Ask raises the modal
        // counter itself, nested inside the count of the open dialog.
        return HMessageBox::Ask(GetOwner(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, caption,
                                win::formatMessage(GetUiText("file_replace"), {path})) == IDYES;
    });
}

HFileDialog::~HFileDialog() = default;

bool HFileDialog::OpenFile()
{
    // Read once, so that both ModalBusy calls reach the same host even if another is installed
    // meanwhile; that host must outlive the dialog.
    ModalHost* host = GetModalHost();
    if (host)
        host->ModalBusy(false);
    const bool chosen = WFileDialog::OpenFile();
    if (host)
        host->ModalBusy(true);
    return chosen;
}

bool HFileDialog::SaveFile()
{
    ModalHost* host = GetModalHost();
    if (host)
        host->ModalBusy(false);
    // The qualified name runs the class library's dialog; unqualified, SaveFile would call itself
    // without end.
    const bool chosen = WFileDialog::SaveFile();
    if (host)
        host->ModalBusy(true);
    return chosen;
}

bool HFileDialog::HFileDialog_Create(WObject*, WEventData*)
{
    // DefaultExtension is read at this event alone, so set it before the dialog is created.
    if ((GetFlags() & OFN_EXPLORER) && !DefaultExtension.empty())
        SetDefaultExtension(DefaultExtension);
    return false;
}

bool HFileDialog::HFileDialog_FileTypeChange(WObject*, WEventData* data)
{
    // Data of another type, or null, leaves the last index standing.
    if (auto* change = dynamic_cast<WFileTypeEventData*>(data))
        filterIndex_ = change->filterIndex;
    return false;
}

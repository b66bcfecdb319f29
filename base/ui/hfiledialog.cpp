// The file dialog's modal counting, default extension and file type.
#include "base/ui/hfiledialog.h"

#include "base/ui/modal_host.h"

HFileDialog::HFileDialog()
{
    AddEventHandler(WEvent::Create, this, &HFileDialog::HFileDialog_Create);
    AddEventHandler(WEvent::FileTypeChange, this, &HFileDialog::HFileDialog_FileTypeChange);
}

HFileDialog::~HFileDialog() = default;

bool HFileDialog::OpenFile()
{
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
    const bool chosen = WFileDialog::SaveFile();
    if (host)
        host->ModalBusy(true);
    return chosen;
}

bool HFileDialog::HFileDialog_Create(WObject*, WEventData*)
{
    if ((GetFlags() & OFN_EXPLORER) && !DefaultExtension.empty())
        SetDefaultExtension(DefaultExtension);
    return false;
}

bool HFileDialog::HFileDialog_FileTypeChange(WObject*, WEventData* data)
{
    if (auto* change = dynamic_cast<WFileTypeEventData*>(data))
        filterIndex_ = change->filterIndex;
    return false;
}

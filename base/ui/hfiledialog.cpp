// The file dialog's modal counting, default extension and file type.
#include "base/ui/hfiledialog.h"

#include "base/core/contact_services.h"

HFileDialog::HFileDialog()
{
    AddEventHandler(WEvent::Create, this, &HFileDialog::HFileDialog_Create);
    AddEventHandler(WEvent::FileTypeChange, this, &HFileDialog::HFileDialog_FileTypeChange);
}

HFileDialog::~HFileDialog() = default;

bool HFileDialog::OpenFile()
{
    ContactServices* services = GetContactServices();
    if (services)
        services->ModalBusy(false);
    const bool chosen = WFileDialog::OpenFile();
    if (services)
        services->ModalBusy(true);
    return chosen;
}

bool HFileDialog::SaveFile()
{
    ContactServices* services = GetContactServices();
    if (services)
        services->ModalBusy(false);
    const bool chosen = WFileDialog::SaveFile();
    if (services)
        services->ModalBusy(true);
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

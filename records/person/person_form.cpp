// The person page's generated layer and its page protocol.
#include "records/person/person_form.h"

__PersonForm_Base::__PersonForm_Base()
{
    SetName("PersonForm");
    WFormResource resource;
    resource.caption = "Person";
    resource.dialogRect = {0, 0, 524, 290};
    resource.sizable = false;
    SetFormResource(resource);
}

__PersonForm_Base::~__PersonForm_Base() = default;

PersonForm::PersonForm(ContactServices& services) : services_(services) {}

PersonForm::~PersonForm() = default;

bool PersonForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

// Nothing to show yet: the page has no controls or queries.
void PersonForm::GotSelected() {}

// The page shows no lookup list yet, so no query id concerns it.
void PersonForm::ResubmitQuery(int) {}

void PersonForm::UpdateLanguageText(int primaryLanguage)
{
    language_ = primaryLanguage;
    UpdateGrid();
}

// The page has no grid yet.
void PersonForm::UpdateGrid() {}

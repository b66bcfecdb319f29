// The e-mail page's generated layer and its page protocol.
#include "email/email_form.h"

__EmailForm_Base::__EmailForm_Base()
{
    SetName("EmailForm");
    WFormResource resource;
    resource.caption = "Email";
    resource.dialogRect = {0, 0, 524, 290};
    resource.sizable = false;
    SetFormResource(resource);
}

__EmailForm_Base::~__EmailForm_Base() = default;

EmailForm::EmailForm(ContactServices& services) : services_(services) {}

EmailForm::~EmailForm() = default;

bool EmailForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

// Nothing to show yet: the page has no controls or queries.
void EmailForm::GotSelected() {}

// The page shows no lookup list yet, so no query id concerns it.
void EmailForm::ResubmitQuery(int) {}

// The grid and its layout come with the e-mail archive; the language is kept for it.
void EmailForm::UpdateGrid(int primaryLanguage)
{
    language_ = primaryLanguage;
}

// The page holds no mails yet.
void EmailForm::ClearEmailList() {}

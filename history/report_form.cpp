// The history page's generated layer and its page protocol.
#include "history/report_form.h"

__ReportForm_Base::__ReportForm_Base()
{
    SetName("ReportForm");
    WFormResource resource;
    resource.caption = "Report";
    resource.dialogRect = {0, 0, 524, 290};
    resource.sizable = false;
    SetFormResource(resource);
}

__ReportForm_Base::~__ReportForm_Base() = default;

ReportForm::ReportForm(ContactServices& services) : services_(services) {}

ReportForm::~ReportForm() = default;

bool ReportForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

// Nothing to show yet: the page has no controls or queries.
void ReportForm::GotSelected() {}

// The page shows no lookup list yet, so no query id concerns it.
void ReportForm::ResubmitQuery(int) {}

void ReportForm::UpdateLanguageText(int primaryLanguage)
{
    language_ = primaryLanguage;
    UpdateGrid();
}

// The page has no grid yet.
void ReportForm::UpdateGrid() {}

// The main window's follow-up and birthday windows: the follow-up window for its five openers,
// the birthday list that remembers the period it was closed with, the reminder-days dialog and
// the column chooser both lists offer.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "history/birthday/birthdate_list.h"
#include "history/birthday/birthdate_remind_days.h"
#include "history/followup/next_action.h"
#include "search/search_columns.h"

// Opens the follow-up and birthday windows, the reminder dialog and the column chooser, each as a
// local object that lives until its Create returns. The two lists do not reach back into the main
// window themselves: they get hooks, lambdas capturing this, for page changes, printing and
// choosing columns. Both column hooks end in chooseGridColumns, and the birthday list can open the
// reminder dialog from within itself.
void Contact::OpenNextAction(int addressId, int actionId, bool newAction, const std::string& actionText)
{
    NextActionHooks hooks;
    hooks.selectPage = [this](int page) { PostSelectForm(page); };
    hooks.chooseColumns = [this](const std::string& statement, const std::string& gridName, int language) {
        chooseGridColumns(statement, gridName, language);
    };
    hooks.printList = [this](const std::string& appendix, bool hasActions) { printList(appendix, hasActions, false); };
    NextAction window(PageServices(), std::move(hooks));
    window.NewAction = newAction;
    window.AddressId = addressId;
    window.ActionId = actionId;
    window.ActionText = actionText;
    window.Create(this);
}

void Contact::OpenBirthdayList(int startPeriod)
{
    BirthdateHooks hooks;
    hooks.selectPage = [this](int page) { PostSelectForm(page); };
    hooks.configureReminder = [this] { OpenBirthdayReminder(); };
    hooks.chooseColumns = [this](const std::string& statement, const std::string& gridName, int language) {
        chooseGridColumns(statement, gridName, language);
    };
    // This list reports no flag for having entries, so true is passed in its place; the last
    // argument, true here and false for the follow-up window, tells the two prints apart.
    hooks.printList = [this](const std::string& appendix) { printList(appendix, true, true); };
    Birthdate list(PageServices(), std::move(hooks));
    list.StartPeriod = startPeriod;
    // Create returns the period the list was closed with, so the assignment happens only after
    // closing.
    birthdayPeriod_ = list.Create(this);
}

void Contact::OpenBirthdayReminder()
{
    BirthdateRemindDays dialog(PageServices());
    dialog.Create(this);
}

void Contact::chooseGridColumns(const std::string& statement, const std::string& gridName, int language)
{
    SearchColumns dialog(*this);
    dialog.SetSQL(statement);
    dialog.SetGridName(gridName);
    dialog.SetLanguage(language);
    dialog.SetRegistryWritable(IsRegistryWritable());
    dialog.Create(this);
}

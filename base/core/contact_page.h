// The protocol every tab page of the main window offers. The pages have fixed indexes in the tab
// control; after a lookup list changed, every page receives ResubmitQuery with the list's query
// id and acts only on the ids it shows.
#pragma once

#include "base/core/deleted_records.h"
#include "base/core/record_leave.h"

#include <string_view>
#include <vector>

enum ContactPageIndex {
    PAGE_SEARCH = 0,
    PAGE_ADDRESS = 1,
    PAGE_PERSON = 2,
    PAGE_REPORT = 3,
    PAGE_EMAIL = 4,
};

class ContactPage {
public:
    virtual ~ContactPage() = default;
    // The page became the selected one.
    virtual void GotSelected() = 0;
    // A lookup list changed.
    virtual void ResubmitQuery(int queryId) = 0;
    // The interface language changed (primary language id: 7 German, otherwise English). The
    // e-mail page answers with its UpdateGrid.
    virtual void UpdateLanguageText(int primaryLanguage) = 0;
    // An edit still pending in a box of the page is saved for the record it was typed into,
    // judged on that record's rights; the box keeps the focus. The main window calls it on every
    // page before the current record changes, whichever way the change comes; each record page
    // calls it before it shows another record, and after showing one it takes the shown values
    // as the base of the next edit, so an untouched box writes nothing.
    virtual void SavePendingEdit() {}
    // The texts the page keeps in their boxes because their save could not be stored, for the
    // current record (see record_leave.h), and their drop: the boxes show the stored values.
    virtual std::vector<KeptEdit> KeptEdits() const { return {}; }
    virtual void DiscardKeptEdits() {}
    // A command deleted records: the page drops the texts it keeps for a record that no longer
    // exists (deleted_records.h). True when it dropped one.
    virtual bool DiscardKeptEditsOfDeleted(const RecordExists& exists)
    {
        (void)exists;
        return false;
    }
    // Puts the focus into the box of a text the page keeps for the record it shows, or of an entry
    // it could not take and told (a birth date that is no date); false when it has none.
    virtual bool FocusKeptText() { return false; }
    // The user logged off: the page shows no record, no list of records and no company of one.
    virtual void ShowNoRecord() = 0;

protected:
    // DiscardKeptEditsOfDeleted of a page whose texts are all kept for the one record of the
    // table it shows: they go when that record is gone.
    bool DiscardKeptEditsOfGone(std::string_view table, const RecordExists& exists)
    {
        if (!KeptForDeletedRecord(KeptEdits(), table, exists))
            return false;
        DiscardKeptEdits();
        return true;
    }
};

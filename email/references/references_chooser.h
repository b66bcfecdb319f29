// The references wizard's choosers: page 2 (a person to add the address to) and page 5 (an
// address to give a new person). A grid shows the rows of the page's query from its fifth
// column on, a navigator moves the query, a label names the current row, and letters typed
// into the grid find, once the keyboard has rested a second, the next row whose value in the
// grid's current column begins with them.
#pragma once

#include "email/references/core/chooser_rules.h"
#include "email/references/references_pages.h"
#include "platform/data/wquery.h"
#include "platform/forms/wtimer.h"
#include "platform/win/clock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class WDataNavigator;
class WGrid;

// What tells page 2 and page 5 apart.
struct ReferencesChooserDesign {
    const char* name;            // the page's form name, also the head of its log lines
    int idColumn;                // the query column of the id the page reports
    int lastLabelColumn;         // the selection label shows columns 5 to this one
    const char* explanationTag;
    const char* captionTag;      // the caption of the selection label
    const char* captionName;     // the caption label's control name
    const char* selectedName;    // the selection label's control name
    const char* sqlTag;
    const char* dbErrorTag;
    const char* noDataTag;
    int navigatorId, gridId, captionId;
};

class EmailArchiveReferencesChooser : public EmailArchiveReferencesPageBase {
public:
    using Log = std::function<void(std::string_view text, int level)>;

    EmailArchiveReferencesChooser(ContactServices& services, const ReferencesChooserDesign& design,
                                  win::Clock& clock);
    ~EmailArchiveReferencesChooser() override;

    WLabel* lbl_emailaddr = nullptr;
    WDataNavigator* dn_persons = nullptr;
    WGrid* grid_persons = nullptr;
    WLabel* lbl_caption = nullptr;   // lbl_person on page 2, lbl_address on page 5
    WLabel* lbl_selected = nullptr;  // lbl_selected_person / lbl_selected_address
    WQuery query_persons;
    WTimer searchTimer;

    // Where the page writes its log lines; it writes none until the wizard gives one.
    void SetLog(Log log) { log_ = std::move(log); }

    // Sets the grid up from the query's columns and opens the query (once; later calls do
    // nothing); false when the grid stays empty.
    bool SetUpGrid();
    // Makes the first row whose id equals the given one current; none when no row has it.
    void Position(std::int64_t id);
    // The id of the current row; 0 when no row is current.
    std::int64_t CurrentId() const;
    std::string SelectedText() const;

    // Characters typed into the grid (UTF-8); the search follows once the keyboard has rested.
    void TypeCharacter(std::string_view characters);
    // The search timer's tick: searches when the rest has passed, else waits for the rest.
    void SearchTimer_Timer();
    const std::string& SearchText() const { return typeAhead_.Text(); }

protected:
    const ReferencesChooserDesign& design_;

private:
    bool grid_persons_KeyDown(WObject* source, WEventData* data);
    bool grid_persons_Select(WObject* source, WEventData* data);
    bool dn_persons_Select(WObject* source, WEventData* data);
    void freeze();
    void unfreeze();
    void showLabel();
    void log(const std::string& text, int level);
    void message(const char* tag);

    ContactServices& services_;
    emailref::TypeAhead typeAhead_;
    Log log_;
    bool frozen_ = true;
    bool gridReady_ = false;
};

// Page 2: the persons to choose from; column 2 is the person id.
class EmailArchiveReferencesPage2 : public EmailArchiveReferencesChooser {
public:
    explicit EmailArchiveReferencesPage2(ContactServices& services, win::Clock& clock = win::ProgramClock());
    bool SetEmailAddress(const std::string& address);
    bool SelectPerson(std::int64_t personId);
    std::int64_t GetPersonId() const { return CurrentId(); }
    std::string GetPersonText() const { return SelectedText(); }
};

// Page 5: the addresses by their default person; column 1 is the address id.
class EmailArchiveReferencesPage5 : public EmailArchiveReferencesChooser {
public:
    explicit EmailArchiveReferencesPage5(ContactServices& services, win::Clock& clock = win::ProgramClock());
    bool UpdateGrid(std::int64_t addressId);
    bool SetEmailAddress(const std::string& address);
    std::int64_t GetAddressId() const { return CurrentId(); }
};

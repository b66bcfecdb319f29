// The pages of the extended search: child windows of the dialog built from their control table
// (extended_page_layout.h). At creation a page fills its lookup lists, sets its texts and adds
// its terms to the dialog's collection; its date boxes are checked when they lose the focus,
// its date buttons open the calendar and its clear buttons empty their list.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "search/extended/core/extended_page_terms.h"
#include "search/extended/extended_page_layout.h"

#include <memory>
#include <vector>

class SearchExtended2;
class TermControl;

class SearchExtended2Page : public WModelessDialog {
public:
    SearchExtended2Page(extsearch::Page page, SearchExtended2& dialog);
    ~SearchExtended2Page() override;

    // Creates the page window as a child of the dialog; its terms are then in the collection.
    bool Create(WWindow* parent);
    extsearch::Page GetPage() const { return page_; }

protected:
    // The generated create handler: the controls of the table, the lookup lists, the handlers.
    bool LayOut(WObject* source, WEventData* data);
    bool Destroyed(WObject* source, WEventData* data);
    // The hand-written part: texts, terms, the birthdate lists.
    bool PageCreate();
    bool MaskedTextBoxLostFocusEvent(WObject* source, WEventData* data);
    bool DateButtonClick(WObject* source, WEventData* data);
    bool ClearButtonClick(WObject* source, WEventData* data);

private:
    void FillLists();
    const extsearch::LayoutEntry* EntryOf(WObject* control) const;

    extsearch::Page page_;
    SearchExtended2& dialog_;
    std::vector<std::unique_ptr<WQuery>> queries_;
    std::vector<std::unique_ptr<TermControl>> termControls_;
};

// The five pages under their own names.
class SearchExtended2Address : public SearchExtended2Page {
public:
    explicit SearchExtended2Address(SearchExtended2& dialog) : SearchExtended2Page(extsearch::Page::Address, dialog) {}
};
class SearchExtended2Person : public SearchExtended2Page {
public:
    explicit SearchExtended2Person(SearchExtended2& dialog) : SearchExtended2Page(extsearch::Page::Person, dialog) {}
};
class SearchExtended2Report : public SearchExtended2Page {
public:
    explicit SearchExtended2Report(SearchExtended2& dialog) : SearchExtended2Page(extsearch::Page::Report, dialog) {}
};
class SearchExtended2NextAction : public SearchExtended2Page {
public:
    explicit SearchExtended2NextAction(SearchExtended2& dialog)
        : SearchExtended2Page(extsearch::Page::NextAction, dialog) {}
};
class SearchExtended2Misc : public SearchExtended2Page {
public:
    explicit SearchExtended2Misc(SearchExtended2& dialog) : SearchExtended2Page(extsearch::Page::Misc, dialog) {}
};

// The terms of the extended search's five pages, without any window: each page hands over its
// input controls by name, and the page's terms are built over them, configured and added to
// the dialog's collection in the page's order (the history and follow-up pages gather theirs
// in one detail term). The page windows and the tests use the same tables.
#pragma once

#include "search/terms/search_term_collection.h"
#include "search/terms/term_controls.h"

#include <map>
#include <string>
#include <vector>

namespace extsearch {

enum class Page { Address, Person, Report, NextAction, Misc };
inline constexpr Page kPages[] = {Page::Address, Page::Person, Page::Report, Page::NextAction, Page::Misc};

// What a term reads: a text box, a date box (digits DDMMYYYY), a drop-down list, a check box.
enum class ControlKind { Text, Date, List, Check };

struct TermControlSpec {
    std::string name;  // the control's name on its page ("tb_searchext2addr_city")
    ControlKind kind;
};

// The controls the terms of a page read, in the order the page creates them.
const std::vector<TermControlSpec>& TermControlsOf(Page page);

// A page's controls by name; a name that is missing, or of another kind, gives null, and a
// term over no control asks for nothing.
class PageControls {
public:
    void Add(const std::string& name, TermControl* control) { controls_[name] = control; }
    TextControl* Text(const std::string& name) const;
    ListControl* List(const std::string& name) const;
    CheckControl* Check(const std::string& name) const;

private:
    std::map<std::string, TermControl*> controls_;
};

// Builds the page's terms over its controls and adds them to the collection. Captions are the
// UI texts of the current language.
void AddPageTerms(Page page, SearchTermCollection& collection, const PageControls& controls);

}  // namespace extsearch

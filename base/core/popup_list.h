// The main window's list of open popup forms, in the order they registered; the idle restart
// sends each a close request. Used on the GUI thread only.
#pragma once

#include <vector>

class WForm;

class PopupList {
public:
    // A null form is ignored (false); the same form may be added more than once.
    bool Add(WForm* form);
    // Removes the first entry equal to form; false when there is none.
    bool Remove(WForm* form);
    const std::vector<WForm*>& Forms() const { return forms_; }

private:
    std::vector<WForm*> forms_;
};

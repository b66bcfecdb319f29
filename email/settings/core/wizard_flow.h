// The page flow of the archive settings wizard without its windows: the working values, the
// validate and forward flags set by Next and cleared by Back, which pages are passed over in
// which direction, and the rule that a dial-up entry tested once is not dialled again while
// its entry, user name and password stay the same.
#pragma once

#include "email/settings/core/archive_settings.h"

#include <string>

namespace emailsettings {

// Page indexes (0 to 7) of the wizard's eight pages.
enum ArchivePage { kPageActivate, kPageDeactivated, kPageMailbox, kPageNetwork, kPageDialUp, kPageAutomatic,
                   kPageSenders, kPageFinish, kArchivePageCount };

class ArchiveWizardFlow {
public:
    ArchiveSettings values;
    bool validate = false;    // the page being left is read and checked
    bool forward = false;     // the direction pages are passed over in
    bool dialTested = false;  // the current dial-up values passed a test dial
    bool downloadNow = false;

    void PressNext() { validate = forward = true; }
    void PressBack() { validate = forward = false; }

    // The page to move on to when `page` has become current; -1 when the page is shown. A
    // page passed over is not read when it is left.
    int PassOverFrom(int page);

    enum class DialUpLeave { Incomplete, AlreadyTested, NeedsTest };
    // The dial-up page is left with these values (not trimmed); a change of any of them drops
    // an earlier successful test.
    DialUpLeave TakeDialUp(const std::string& entry, const std::string& user, const std::string& password);
};

}  // namespace emailsettings

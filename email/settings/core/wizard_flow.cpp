// The page flow of the archive settings wizard.
#include "email/settings/core/wizard_flow.h"

namespace emailsettings {

// Chooses, from the working values and the direction, the page to show in place of one that does
// not apply, and decides whether a dial-up entry needs a test dial.
int ArchiveWizardFlow::PassOverFrom(int page)
{
    switch (page) {
    case kPageDeactivated:
        if (!values.activated)
            return -1;
        validate = false;
        return forward ? kPageMailbox : kPageActivate;
    case kPageDialUp:
        if (!values.useExistingNetwork)
            return -1;
        validate = false;
        return forward ? kPageAutomatic : kPageNetwork;
    // Going back leads to the dial-up page, which with an existing network passes itself over too:
    // 5, 4, 3.
    case kPageAutomatic:
        return forward ? kPageSenders : kPageDialUp;
    default:
        return -1;
    }
}

ArchiveWizardFlow::DialUpLeave ArchiveWizardFlow::TakeDialUp(const std::string& entry, const std::string& user,
                                                             const std::string& password)
{
    // Compared before the assignments below, after which nothing would differ.
    if (entry != values.rasConnection || user != values.rasUsername || password != values.rasPassword)
        dialTested = false;
    values.rasConnection = entry;
    values.rasUsername = user;
    values.rasPassword = password;
    if (entry.empty() || user.empty() || password.empty())
        return DialUpLeave::Incomplete;
    validate = false;
    return dialTested ? DialUpLeave::AlreadyTested : DialUpLeave::NeedsTest;
}

}  // namespace emailsettings

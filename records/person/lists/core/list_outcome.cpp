// Messages of refused list writes and the administrator test at the write.
#include "records/person/lists/core/list_outcome.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"

namespace listscore {

// Turns the results of list writes into outcomes, and outcomes into the tag of the message to
// show. WriteOutcome and NoIdOutcome separate refusals that a box has told already from those the
// list must still report, and OutcomeTextTag gives no tag for the former. AdministratorMayWrite is
// called ahead of a write, WriteTried and KeepsTypedEntry after it.
std::string OutcomeTextTag(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoName: return "lbset_noname";
    case Outcome::Exists: return "lbset_exists";
    case Outcome::NotAllowed: return "lbset_norights";
    case Outcome::GroupNoEdit: return "lbset_groups_noedit";
    case Outcome::GroupNoDelete: return "lbset_groups_nodelete";
    case Outcome::WriteFailed: return "lbset_writefailed";
    case Outcome::UnknownList: return "lbset_unknownlist";
    // Also reached by NothingSelected and NoValue, which therefore pass without a message.
    default: return {};
    }
}

Outcome WriteOutcome(ContactServices& services, const std::function<bool()>& write)
{
    // The watch must exist before write() runs, so that Told() can answer for a refusal during it.
    const JournalRefusalWatch watch(services);
    if (write())
        return Outcome::Written;
    return watch.Told() ? Outcome::RefusalTold : Outcome::WriteFailed;
}

Outcome NoIdOutcome(const ContactServices& services)
{
    return services.NoNewIdTold() ? Outcome::RefusalTold : Outcome::WriteFailed;
}

bool WriteTried(Outcome outcome)
{
    return outcome == Outcome::Written || KeepsTypedEntry(outcome);
}

bool KeepsTypedEntry(Outcome outcome)
{
    return outcome == Outcome::WriteFailed || outcome == Outcome::RefusalTold;
}

bool AdministratorMayWrite(ContactServices& services, const std::string& function)
{
    if (services.CheckUserRight(apprights::RIGHT_ADMIN))
        return true;
    services.WriteDebugLog(function + " - refused, the user is no administrator", 3);
    return false;
}

}  // namespace listscore

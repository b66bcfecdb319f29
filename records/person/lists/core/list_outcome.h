// What a write of a list editor came to, and the UI text that tells the user when it was refused.
#pragma once

#include <functional>
#include <string>

class ContactServices;

namespace listscore {

enum class Outcome {
    Written,          // the change is in the database
    WriteFailed,      // the database refused it; nothing of it was kept
    RefusalTold,      // refused, and the box of the refusal has told why already (the journal)
    NoName,           // empty name or code
    Exists,           // the name (or number) is already in the list
    NotAllowed,       // the user is no administrator
    NothingSelected,  // no entry to change or delete
    NoValue,          // a rank value of 0 or no number: nothing changed
    GroupNoEdit,      // group 1 cannot be renamed
    GroupNoDelete,    // group 1 cannot be deleted
    UnknownList,      // the list statement names another table or other columns
};

// The tag of the message for a refusal; empty where no message is shown.
std::string OutcomeTextTag(Outcome outcome);

// Runs a write through the services: Written when it worked; RefusalTold when it failed and the
// services told why in a box of their own (a journal file that cannot be written), so the list
// shows no second box; WriteFailed otherwise.
Outcome WriteOutcome(ContactServices& services, const std::function<bool()>& write);
// What a request for a new id that gave none comes to: RefusalTold when its box told why.
Outcome NoIdOutcome(const ContactServices& services);
// Whether a write was tried, written or not: the list is read again to show what is stored.
bool WriteTried(Outcome outcome);
// Whether a write was tried and refused: the boxes keep what was typed, for the next try.
bool KeepsTypedEntry(Outcome outcome);

// The administrator test of every write; a refusal is logged with the writer's name.
bool AdministratorMayWrite(ContactServices& services, const std::string& function);

}  // namespace listscore

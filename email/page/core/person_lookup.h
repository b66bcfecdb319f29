// The persons behind the addresses of the shown mail. Their statement reads every person's
// EMAIL and FREEFIELD1 (the addresses are looked for anywhere in them), which on a large
// database takes longer than the window may wait, so it runs on a thread of its own with its
// own read-only connection and hands its result back by a posted event; a lookup for a mail
// that is no longer shown is stopped (interrupt, join) or its result dropped by the page.
#pragma once

#include "base/text/log_sink.h"
#include "email/page/core/address_parts.h"
#include "records/address/core/database_location.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class WTransaction;

namespace emailpage {

// The event that carries a finished lookup to the page.
inline constexpr int UE_EMAIL_PERSONS = 122;

struct PersonRow {
    std::uint32_t personId = 0;
    std::string company, surname, firstName, email, freeField1;
};

struct PersonLookupResult {
    std::uint32_t mailId = 0;
    bool ok = false;  // false: the statement failed or was stopped; the entries stay bare
    std::vector<PersonRow> persons;
};

// The persons whose EMAIL or FREEFIELD1 holds one of the addresses, read on the connection;
// false when the statement failed.
bool ReadPersonsHolding(WTransaction& connection, const std::vector<std::string>& addresses,
                        std::vector<PersonRow>& persons);

// One list's entries resolved: each entry becomes one entry per person whose EMAIL or
// FREEFIELD1 holds its address, shown as company, surname, first name; an entry no person
// holds stays as it is, shown as its address.
struct ResolvedList {
    std::vector<AddressEntry> entries;
    std::vector<std::string> texts;
};
ResolvedList ResolveEntries(const std::vector<AddressEntry>& entries, const std::vector<PersonRow>& persons);

// The different addresses of the entries of all lists, in order of first appearance.
std::vector<std::string> DistinctAddresses(const std::vector<std::vector<AddressEntry>>& lists);

class PersonLookup {
public:
    using Done = std::function<void(std::shared_ptr<PersonLookupResult>)>;

    PersonLookup(addresscore::DatabaseLocation location, apptext::LogSink log);
    ~PersonLookup();  // stops a running lookup and joins it

    // Interrupts a running lookup without waiting for it (it ends by itself and delivers
    // nothing), then looks the addresses of the mail up; done is called from the thread with
    // the result, never after Stop or the next Start. False when the thread could not be
    // started.
    bool Start(std::uint32_t mailId, std::vector<std::string> addresses, Done done);
    // Interrupts a running lookup without waiting for it, as Start does: it ends by itself and
    // delivers nothing.
    void Drop();
    // Interrupts a running lookup and joins it (the wait is bounded and logged; a thread that
    // outlasts it is left to end by itself, and its result is not delivered).
    void Stop();
    bool IsRunning() const;

private:
    struct Run;
    struct Thread;
    addresscore::DatabaseLocation location_;
    apptext::LogSink log_;
    std::unique_ptr<Thread> thread_;
};

}  // namespace emailpage

// Loading the mails of an address on a thread of its own: the mail addresses of the address's
// persons, their EmailAdr rows, then every related mail in one statement. The thread has its
// own read-only connection, kept open from one load to the next (its page cache stays warm),
// and fills a result of its own run, which the page reads under the result's lock; it is
// stopped cooperatively (stop flag, interrupt of its statement, join).
#pragma once

#include "base/text/log_sink.h"
#include "email/page/core/address_parts.h"
#include "email/page/core/email_sortable.h"
#include "records/address/core/database_location.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class WTransaction;

namespace emailpage {

// The events of a load: 121 progress (phase 0 addresses, 1 mails and every 200 rows, 3 found
// some), 120 the end of a load that was not stopped (value: the count of mails).
inline constexpr int UE_EMAIL_LOADED = 120;
inline constexpr int UE_EMAIL_PROGRESS = 121;
inline constexpr int kProgressRows = 200;

struct LoadRequest {
    int addressId = 0;
    std::uint32_t fromId = 0, toId = 0, ccId = 0;
};

// What one run found so far; the thread appends under the lock.
struct LoadResult {
    mutable std::mutex mutex;
    std::vector<AddressEntry> addresses;
    std::vector<EmailSortable> mails;
};

using LoadReport = std::function<void(int event, std::intptr_t value)>;

// The load itself on the given connection; stopped() is asked between steps and rows. Reports
// 121 as it goes; true when at least one mail was found. Does not report 120.
bool LoadMails(WTransaction& connection, const LoadRequest& request, LoadResult& result,
               const std::function<bool()>& stopped, const LoadReport& report, const apptext::LogSink& log);

class MailListLoader {
public:
    MailListLoader(addresscore::DatabaseLocation location, apptext::LogSink log);
    ~MailListLoader();  // stops a running load and joins it

    // Starts a load; its result, or null when the thread could not be started. The report is
    // called from the thread and never after Stop has returned.
    std::shared_ptr<LoadResult> Start(const LoadRequest& request, LoadReport report);
    // Stops a running load: without wait only the flag is set; with wait the statement is
    // interrupted and the thread joined (the wait is logged; a thread that outlasts the
    // time-out is left to end by itself, with its own result, and never killed).
    void Stop(bool wait, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    bool IsRunning() const;

private:
    // The thread and its run; kept out of this header, whose users may include Qt.
    struct Run;
    struct Thread;
    addresscore::DatabaseLocation location_;
    apptext::LogSink log_;
    std::unique_ptr<Thread> thread_;
};

}  // namespace emailpage

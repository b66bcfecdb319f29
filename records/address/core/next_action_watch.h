// The address page's follow-up watcher: a worker thread with its own connection to the address
// database that, at each wake-up, finds the earliest open follow-up of the address shown and
// reports how the follow-up button is to look. The page posts the report to itself and sets
// the button there; the thread never touches it.
#pragma once

#include "records/address/core/database_location.h"
#include "records/address/core/worker_thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace addresscore {

// The open follow-ups of an address, earliest first: action date, action id, responsible
// user's and group's names.
inline constexpr const char* kNextActionSql =
    "SELECT  date(nextactions.dateaction), nextactions.actionid, \n"
    "\t(select username from kontaktuser where userid = nextactions.kontaktuser) username  , \n"
    "\t(select groupname from kontaktgroup where groupid = nextactions.kontaktgroup) groupname\n"
    "FROM nextactions nextactions\n"
    "WHERE ( addressid  = ? )  and nextactions.datedone  is NULL\n"
    "ORDER BY nextactions.dateaction\n";

// How the follow-up button shows: hidden when there is no open follow-up.
struct NextActionButton {
    std::int64_t addressId = 0;
    bool visible = false;
    std::string caption;
    std::int64_t firstActionId = 0;  // 0 when none
};

// The caption: the template with the date at %1, then " <for> <user>" and " <for> <group>"
// for the names that are not empty.
std::string NextActionCaption(const std::string& captionTemplate, const std::string& forText,
                              const std::string& date, const std::string& userName,
                              const std::string& groupName);

class NextActionWatch {
public:
    using ResultFunction = std::function<void(const NextActionButton& button)>;

    NextActionWatch(DatabaseLocation addressDatabase, ResultFunction onResult, LogFunction log = {});
    ~NextActionWatch();  // Stop
    NextActionWatch(const NextActionWatch&) = delete;
    NextActionWatch& operator=(const NextActionWatch&) = delete;

    // The texts of the caption in the page's language ("address_nextaction_status" and
    // "address_nextaction_for") and that language, in which the date is written; the page sets
    // them on its own thread at each language switch, so the thread never reads the UI-text
    // table.
    void SetTexts(std::string captionTemplate, std::string forText, int primaryLanguage);

    bool Start();
    // Looks again for the address now shown (0 for none); wake-ups that arrive while the
    // thread is busy collapse into one for the address given last.
    void Wake(std::int64_t addressId);
    bool Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    bool IsRunning() const;

private:
    struct State;
    DatabaseLocation location_;
    ResultFunction onResult_;
    LogFunction log_;
    std::shared_ptr<State> state_;
    std::string captionTemplate_;
    std::string forText_;
    int language_ = 0;
    WorkerThread thread_;
};

}  // namespace addresscore

// City lookup of the address page: a worker thread with its own read-only connection to the
// post-code database. The page hands it each post code and country as they are typed; the
// thread looks the town up and reports it, and the page fills the city box when it is empty.
// Requests that arrive while a lookup runs collapse into one, which uses the latest texts.
#pragma once

#include "records/address/core/database_location.h"
#include "records/address/core/worker_thread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace addresscore {

// The longest post code and country a request keeps, in characters.
inline constexpr std::size_t kCityRequestLength = 63;

// The lookup as the thread runs it: the town of a post code within the countries the
// country text matches as a LIKE pattern.
inline constexpr const char* kCityLookupSql = "select ort from orte where plz = ? and staat like ?";

class CityLookup {
public:
    // Called on the lookup thread with the town found; the owner posts it to its window.
    using CityFoundFunction = std::function<void(const std::string& city)>;

    CityLookup(DatabaseLocation zipcity, CityFoundFunction onFound, LogFunction log = {});
    ~CityLookup();  // Stop
    CityLookup(const CityLookup&) = delete;
    CityLookup& operator=(const CityLookup&) = delete;

    // Starts the thread, with a connection of its own; false when it already runs.
    bool Start();
    // Stores the texts (each cut to kCityRequestLength characters) and wakes the thread;
    // nothing while no thread runs.
    void Request(std::string_view postCode, std::string_view country);
    // Asks the thread to end, breaks off a running lookup and waits at most timeout.
    bool Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    bool IsRunning() const;
    // The town found last.
    std::string City() const;

private:
    struct State;
    DatabaseLocation location_;
    CityFoundFunction onFound_;
    LogFunction log_;
    std::shared_ptr<State> state_;  // of the current run
    WorkerThread thread_;
};

}  // namespace addresscore

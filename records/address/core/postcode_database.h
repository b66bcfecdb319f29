// The main window's post-code thread: a while after the first show it looks for the post-code
// database below the program directory, writes its data source "DSNzipcity" and tries a
// connection, then reports whether the address page's city lookup can run.
#pragma once

#include "records/address/core/worker_thread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace addresscore {

// Below the program directory.
inline constexpr const char* kZipcityDatabase = "Database/Zipcity.DB";

// The data-source values in the order they are written; programDirectory ends in '/'.
// password is the installation's database password.
std::vector<std::pair<std::string, std::string>> ZipcityDataSourceValues(const std::string& programDirectory,
                                                                         const std::string& password);

class PostCodeDatabaseCheck {
public:
    // Called once with whether the post-code database could be connected (through its data
    // source); not when the thread was stopped.
    using ResultFunction = std::function<void(bool available)>;

    PostCodeDatabaseCheck(std::string programDirectory, std::string password, ResultFunction onResult,
                          LogFunction log = {}, std::chrono::milliseconds startDelay = std::chrono::milliseconds(1000));
    ~PostCodeDatabaseCheck();  // Stop
    PostCodeDatabaseCheck(const PostCodeDatabaseCheck&) = delete;
    PostCodeDatabaseCheck& operator=(const PostCodeDatabaseCheck&) = delete;

    bool Start();
    bool Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));
    bool IsRunning() const;
    bool WaitFinished(std::chrono::milliseconds timeout);

private:
    struct State;
    std::string programDirectory_;
    std::string password_;
    ResultFunction onResult_;
    LogFunction log_;
    std::chrono::milliseconds startDelay_;
    std::shared_ptr<State> state_;
    WorkerThread thread_;
};

}  // namespace addresscore

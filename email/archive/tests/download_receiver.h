// A status receiver for tests of the download: collects the status lines it is sent and lets
// the test wait until a state without a running download arrives.
#pragma once

#include "email/archive/email_download.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace emailtest {

struct DownloadReceiver : emailarchive::DownloadStatusReceiver {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool ended = false;
    void OnDownloadState(const emailarchive::DownloadState& state) override
    {
        std::lock_guard lock(mutex);
        if (!state.running)
            ended = true;
        changed.notify_all();
    }
    void OnStatusLine(const std::string& line) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    bool waitEnded()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return ended; });
    }
};

}  // namespace emailtest

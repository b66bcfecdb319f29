// A status receiver for tests of the download: collects the status lines it is sent and lets
// the test wait until a state without a running download arrives; one run to its end.
#pragma once

#include "email/archive/email_download.h"

#include <algorithm>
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

// Starts a download, waits for its own end and returns the status lines it sent, each without
// its time stamp.
inline std::vector<std::string> RunToEnd(emailarchive::EmailDownload& download)
{
    DownloadReceiver receiver;
    download.SetStatusWindow(&receiver);
    const bool started = download.Start(false);
    const bool ended = started && receiver.waitEnded();
    download.SetStatusWindow(nullptr);
    download.Stop();
    std::vector<std::string> lines;
    if (!ended)
        lines.push_back(started ? "the run did not end" : "the run did not start");
    for (const std::string& line : receiver.lines)
        lines.push_back(line[0] == '-' ? line : line.substr(22));
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace emailtest

// Dialling the machine's PPP peers with pppd and hanging up with poff.
#include "email/archive/ppp_dial_up.h"

#include "platform/net/cancel_token.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace emailarchive {

namespace {

namespace fs = std::filesystem;

// How often a running dial looks at its cancel token and its time-out.
constexpr std::uint32_t kPollMs = 100;
// The interface flag "up".
constexpr unsigned long kInterfaceUp = 0x1;

// An empty folder name stays empty instead of turning into "/", the root. "/sys/class/net" gains
// its slash, while a name that already ends in one comes back unchanged.
std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool isBackupOrHidden(const std::string& name)
{
    // The empty test must come first, since front() and back() are undefined on an empty string.
    // ".dpkg-" counts anywhere in the name, so "isp.dpkg-old" is left out as well as "isp~" and
    // "isp.bak".
    return name.empty() || name.front() == '.' || name.back() == '~' || name.find(".dpkg-") != std::string::npos ||
           name.ends_with(".bak");
}

// The last line the program wrote, or what its exit code says.
std::string failureText(const std::string& program, const std::string& output, std::optional<int> exitCode)
{
    // Trailing line ends and blanks go first, otherwise the search for the last line break would
    // leave an empty text. "Dialing\nNo carrier\r\n" becomes "No carrier"; output of nothing but
    // blanks falls through to the exit code.
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (const std::size_t lineStart = text.find_last_of('\n'); lineStart != std::string::npos)
        text.erase(0, lineStart + 1);
    if (!text.empty())
        return text;
    const std::string name = fs::path(program).filename().string();
    return exitCode ? name + " ended with exit code " + std::to_string(*exitCode) : name + " did not end";
}

}  // namespace

PppDialUp::PppDialUp(PppPaths paths, win::Clock& clock) : paths_(std::move(paths)), clock_(clock)
{
    paths_.peersFolder = withSlash(paths_.peersFolder);
    paths_.interfaces = withSlash(paths_.interfaces);
}

bool PppDialUp::Available() const
{
    // X_OK asks for execute permission, so a pppd that exists but may not be run by this user
    // counts as no dial-up service.
    return ::access(paths_.pppd.c_str(), X_OK) == 0;
}

std::vector<std::string> PppDialUp::Entries()
{
    std::vector<std::string> entries;
    std::error_code ec;
    // With the error_code overloads a missing or unreadable folder yields an empty list instead of
    // an exception.
    for (fs::directory_iterator it(paths_.peersFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isBackupOrHidden(name) && it->is_regular_file(ec))
            entries.push_back(name);
    }
    // Directory iteration has no defined order, so the list would otherwise vary.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::set<std::string> PppDialUp::InterfacesUp() const
{
    std::set<std::string> up;
    std::error_code ec;
    for (fs::directory_iterator it(paths_.interfaces, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("ppp"))
            continue;
        std::ifstream flags(it->path() / "flags");
        std::string text;
        // The flags file holds hexadecimal text, and strtoul with base 16 accepts the "0x" prefix.
        // "0x1003" has the lowest bit set and counts as up, "0x1002" does not; a file that cannot
        // be read leaves its interface out.
        if (flags >> text && (std::strtoul(text.c_str(), nullptr, 16) & kInterfaceUp) != 0)
            up.insert(name);
    }
    return up;
}

bool PppDialUp::Dial(const std::string& entry, const std::string& user, const std::string& password,
                     const net::CancelToken* cancel, std::string& error)
{
    // Only a peer of the phone book is dialled: a stored name never makes pppd read another file.
    const std::vector<std::string> entries = Entries();
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
        error = "No dial-up entry \"" + entry + "\" in " + paths_.peersFolder;
        return false;
    }
    // This must be taken before pppd starts: a PPP link that was already up must not pass for the
    // new one. With ppp0 before and ppp0 and ppp1 after, the dial succeeded; with ppp0 both times
    // it failed.
    const std::set<std::string> before = InterfacesUp();
    win::StartOptions options;
    options.captureOutput = true;
    options.input = password;
    win::Process pppd;
    if (!pppd.start(paths_.pppd,
                    {"call", entry, "updetach", "user", user, "plugin", "passwordfd.so", "passwordfd", "0"}, options,
                    &error))
        return false;
    std::string output;
    const auto deadline = clock_.Now() + std::chrono::milliseconds(paths_.dialTimeoutMs);
    bool drained = false;
    // Each turn waits in one place only: in readOutput until that reports the output as finished,
    // then in wait. This keeps the loop from spinning and lets it notice a cancel or the time-out
    // about every 100 ms.
    while (!pppd.wait(drained ? kPollMs : 0)) {
        if (!drained)
            drained = pppd.readOutput(output, kPollMs);
        // Tested ahead of the deadline, so a dial that is both cancelled and late reports the
        // cancel. With a null token only the time-out can end the wait early.
        if (cancel && cancel->Cancelled()) {
            endDial(pppd);
            error = "The dial was cancelled";
            return false;
        }
        if (clock_.Now() >= deadline) {
            endDial(pppd);
            error = "pppd did not end within " + std::to_string(paths_.dialTimeoutMs / 1000) + " seconds";
            return false;
        }
    }
    // Collects what pppd wrote between the last read and its exit, which is often the line that
    // failureText needs.
    pppd.readOutput(output, 0);
    if (pppd.exitCode() != 0) {
        error = failureText(paths_.pppd, output, pppd.exitCode());
        return false;
    }
    const std::set<std::string> after = InterfacesUp();
    if (!std::any_of(after.begin(), after.end(), [&](const std::string& name) { return !before.contains(name); })) {
        error = "pppd ended, but no PPP interface came up";
        return false;
    }
    // Set only after an interface came up; a failed dial leaves the previous value, and HangUp
    // works from it.
    dialled_ = entry;
    return true;
}

void PppDialUp::endDial(win::Process& pppd)
{
    const auto deadline = clock_.Now() + std::chrono::milliseconds(paths_.endTimeoutMs);
    if (!pppd.askToEnd())
        return;
    // The process is polled before the deadline is looked at, so a pppd that ends in time is never
    // killed.
    while (!pppd.wait(kPollMs)) {
        if (clock_.Now() >= deadline) {
            pppd.terminate(1);
            return;
        }
    }
}

bool PppDialUp::HangUp(std::string& error)
{
    if (dialled_.empty()) {
        error = "No connection was dialled";
        return false;
    }
    const win::RunResult run = win::runAndCollectOutput(paths_.poff, {dialled_}, paths_.hangUpTimeoutMs);
    if (!run.started) {
        error = run.error;
        return false;
    }
    if (!run.finished || run.exitCode != 0) {
        error = failureText(paths_.poff, run.output, run.finished ? std::optional<int>(run.exitCode) : std::nullopt);
        return false;
    }
    // Cleared only on success: after a failed poff the entry is kept and HangUp can be called
    // again, while a second call after a success reports that nothing was dialled.
    dialled_.clear();
    return true;
}

}  // namespace emailarchive

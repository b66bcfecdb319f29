// The dial-up service of this system: the machine's PPP peers. Every file of the peers folder
// (/etc/ppp/peers) is one phone-book entry; a dial runs "pppd call <entry> updetach" with the
// user name as an argument and the password on pppd's standard input (the passwordfd plugin),
// so no secret shows on a command line. pppd returns once the link is up or has failed; the
// connection counts as up when a PPP interface came up with it. "poff <entry>" hangs up. A dial
// that is cancelled or runs out of time is ended as poff ends pppd, by SIGTERM, and killed only
// when it stays.
// Programs are run by absolute path with argument lists, never through a shell.
#pragma once

#include "email/archive/ras_dial.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace emailarchive {

// Where the dial-up service is found; tests put stand-ins in their own folders.
struct PppPaths {
    std::string peersFolder = "/etc/ppp/peers/";
    std::string pppd = "/usr/sbin/pppd";
    std::string poff = "/usr/bin/poff";
    std::string interfaces = "/sys/class/net/";  // one folder per network interface
    std::uint32_t dialTimeoutMs = 180000;        // a dial still running then is ended
    std::uint32_t hangUpTimeoutMs = 30000;
    std::uint32_t endTimeoutMs = 10000;  // a dial asked to end that still runs then is killed
};

class PppDialUp final : public DialUpBackend {
public:
    explicit PppDialUp(PppPaths paths = {}, win::Clock& clock = win::Clock::Steady());

    // pppd is installed.
    bool Available() const override;
    // The peers' file names, sorted; hidden files and editor or package backups left out.
    std::vector<std::string> Entries() override;
    bool Dial(const std::string& entry, const std::string& user, const std::string& password,
              const net::CancelToken* cancel, std::string& error) override;
    bool HangUp(std::string& error) override;

    // The PPP interfaces that are up now ("ppp0"), read from the interface folder.
    std::set<std::string> InterfacesUp() const;

private:
    // Ends a dial still running as poff does: pppd is asked to end (SIGTERM), so it can hang up
    // and remove its lock file; only one still running after the end time-out is killed.
    void endDial(win::Process& pppd);

    PppPaths paths_;
    win::Clock& clock_;
    std::string dialled_;  // the entry of the connection this object brought up
};

}  // namespace emailarchive

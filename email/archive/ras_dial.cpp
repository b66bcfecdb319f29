// The dial-up connection over the dial-up service of the machine.
#include "email/archive/ras_dial.h"

#include "email/archive/ppp_dial_up.h"

namespace emailarchive {

// Uses the default paths and the steady clock. HRasDial keeps only a reference to its backend, so
// the caller must hold this object for as long as the HRasDial is used.
std::unique_ptr<DialUpBackend> MakeDefaultDialUpBackend() { return std::make_unique<PppDialUp>(); }

HRasDial::HRasDial(DialUpBackend& backend, apptext::LogSink log,
                   std::function<std::string(const std::string&)> uiText,
                   std::function<void(const std::string&)> hangUpFailed)
    : backend_(backend), log_(std::move(log)), uiText_(std::move(uiText)), hangUpFailed_(std::move(hangUpFailed))
{
}

// Only stores the values; their length is checked when SetConnected dials. A connection that is
// already up is not affected.
void HRasDial::SetEntry(const std::string& entry, const std::string& user, const std::string& password)
{
    entry_ = entry;
    user_ = user;
    password_ = password;
}

// Asks the backend afresh on each call, so a service that appears or goes away while the program
// runs is noticed.
bool HRasDial::serviceAvailable()
{
    if (backend_.Available())
        return true;
    log("HRasDial::LoadRasAPI32 - failed to load RasApi32.DLL", 2);
    error_ = uiText("hras_failloadrasapi");
    return false;
}

std::vector<std::string> HRasDial::GetEntries()
{
    if (!serviceAvailable())
        return {};
    std::vector<std::string> entries = backend_.Entries();
    // Exactly 100 entries are still returned; 101 give an empty list, not the first 100.
    if (entries.size() > kMaxEntries) {
        log("HRasDial::GetRasConnections - no support for systems with > 100 connections", 1);
        return {};
    }
    return entries;
}

bool HRasDial::SetConnected(bool connected, const net::CancelToken* cancel)
{
    std::string error;
    if (connected) {
        // An open connection is kept and reported as success, even when SetEntry has named another
        // entry since.
        if (connected_)
            return true;
        if (!serviceAvailable()) {
            log("HRasDial::SetConnected (true) - connection failed", 2);
            return false;
        }
        // A value of 256 bytes passes, one of 257 is refused before the backend is called.
        if (entry_.size() > kMaxValueLength || user_.size() > kMaxValueLength || password_.size() > kMaxValueLength) {
            // Nothing is dialled with a value cut short; the log does not show the values.
            error_ = uiText("hras_valuetoolong");
            log("HRasDial::SetConnected (true) - connection failed: " + error_, 2);
            return false;
        }
        log("HRasDial::SetConnected (true) - opening connection", 4);
        if (!backend_.Dial(entry_, user_, password_, cancel, error)) {
            error_ = error;
            log("HRasDial::SetConnected (true) - connection failed: " + error, 2);
            return false;
        }
        connected_ = true;
        log("HRasDial::SetConnected (true) - connected to " + entry_ + " - OK", 4);
        return true;
    }
    // Hanging up without a connection succeeds, so a caller may do it unconditionally when
    // cleaning up.
    if (!connected_)
        return true;
    log("HRasDial::SetConnected (false) - closing connection", 4);
    if (backend_.HangUp(error)) {
        log("HRasDial::SetConnected (false) - disconnected", 4);
    } else {
        error_ = error;
        log("HRasDial::SetConnected (false) - hangup failed: " + error, 2);
        if (hangUpFailed_)
            hangUpFailed_(error);
    }
    // Reset after a failed hang-up too, otherwise the next SetConnected(true) would return at once
    // without dialling.
    connected_ = false;
    return true;
}

}  // namespace emailarchive

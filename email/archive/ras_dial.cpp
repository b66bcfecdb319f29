// The dial-up connection and the platform's missing dial-up service.
#include "email/archive/ras_dial.h"

namespace emailarchive {

namespace {

class NoDialUp final : public DialUpBackend {
public:
    bool Available() const override { return false; }
    std::vector<std::string> Entries() override { return {}; }
    bool Dial(const std::string&, const std::string&, const std::string&, const net::CancelToken*,
              std::string& error) override
    {
        error.clear();
        return false;
    }
    bool HangUp(std::string& error) override
    {
        error.clear();
        return false;
    }
};

}  // namespace

std::unique_ptr<DialUpBackend> MakeDefaultDialUpBackend() { return std::make_unique<NoDialUp>(); }

HRasDial::HRasDial(DialUpBackend& backend, apptext::LogSink log,
                   std::function<std::string(const std::string&)> uiText,
                   std::function<void(const std::string&)> hangUpFailed)
    : backend_(backend), log_(std::move(log)), uiText_(std::move(uiText)), hangUpFailed_(std::move(hangUpFailed))
{
}

void HRasDial::SetEntry(const std::string& entry, const std::string& user, const std::string& password)
{
    entry_ = entry;
    user_ = user;
    password_ = password;
}

std::vector<std::string> HRasDial::GetEntries()
{
    if (!backend_.Available()) {
        log("HRasDial::GetEntries - failed to load RAS API", 1);
        return {};
    }
    return backend_.Entries();
}

bool HRasDial::SetConnected(bool connected, const net::CancelToken* cancel)
{
    if (!backend_.Available()) {
        error_ = uiText_ ? uiText_("hras_failloadrasapi") : "hras_failloadrasapi";
        log("HRasDial::SetConnected - failed to load RAS API", 1);
        return false;
    }
    std::string error;
    if (connected) {
        if (!backend_.Dial(entry_, user_, password_, cancel, error)) {
            error_ = error;
            log("HRasDial::SetConnected - dial failed: " + error, 1);
            return false;
        }
        connected_ = true;
        return true;
    }
    if (!backend_.HangUp(error)) {
        error_ = error;
        log("HRasDial::SetConnected - hang up failed: " + error, 1);
        if (hangUpFailed_)
            hangUpFailed_(error);
        return false;
    }
    connected_ = false;
    return true;
}

}  // namespace emailarchive

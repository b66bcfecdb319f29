// HRasDial: the dial-up connection of a download over a backend. The program's default backend
// is the machine's PPP peers (ppp_dial_up.h); without pppd there is no dial-up service: no
// entries, and dialling fails with the text "hras_failloadrasapi". Tests put a scripted backend
// or a PPP backend over stand-in programs in its place.
#pragma once

#include "base/text/log_sink.h"
#include "platform/net/cancel_token.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace emailarchive {

class DialUpBackend {
public:
    virtual ~DialUpBackend() = default;
    // False when the platform has no dial-up service.
    virtual bool Available() const = 0;
    virtual std::vector<std::string> Entries() = 0;
    // Dials and waits; a raised cancel token ends the wait. False with the backend's text.
    virtual bool Dial(const std::string& entry, const std::string& user, const std::string& password,
                      const net::CancelToken* cancel, std::string& error) = 0;
    virtual bool HangUp(std::string& error) = 0;
};

// The backend of this platform: the PPP peers of the machine.
std::unique_ptr<DialUpBackend> MakeDefaultDialUpBackend();

class HRasDial {
public:
    // uiText gives UI texts; hangUpFailed shows the failed hang-up box on the GUI thread later.
    HRasDial(DialUpBackend& backend, apptext::LogSink log, std::function<std::string(const std::string&)> uiText,
             std::function<void(const std::string& text)> hangUpFailed);
    void SetEntry(const std::string& entry, const std::string& user, const std::string& password);
    // Dials (true; false with ErrorText when it fails) or hangs up (false). A failed hang-up
    // still ends the state connected: it is logged, reported through hangUpFailed, and the
    // result is true.
    bool SetConnected(bool connected, const net::CancelToken* cancel = nullptr);
    bool IsConnected() const { return connected_; }
    const std::string& ErrorText() const { return error_; }
    // The phone-book entries; empty without a dial-up service or with more than 100 entries.
    std::vector<std::string> GetEntries();

    // Longest entry name, user name or password a dial takes.
    static constexpr std::size_t kMaxValueLength = 256;
    static constexpr std::size_t kMaxEntries = 100;

private:
    // False (with its log line and error text) when the platform has no dial-up service.
    bool serviceAvailable();
    std::string uiText(const std::string& tag) const { return uiText_ ? uiText_(tag) : tag; }

    void log(std::string_view text, int level) const { apptext::writeLog(log_, text, level); }

    DialUpBackend& backend_;
    apptext::LogSink log_;
    std::function<std::string(const std::string&)> uiText_;
    std::function<void(const std::string&)> hangUpFailed_;
    std::string entry_, user_, password_, error_;
    bool connected_ = false;
};

}  // namespace emailarchive

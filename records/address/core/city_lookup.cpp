// The city-lookup thread: its request texts under a lock of their own, its own connection, and
// the lookup run outside the lock so a stop never waits for the database while holding it.
#include "records/address/core/city_lookup.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <mutex>

namespace addresscore {
namespace {

// The first count characters of a UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return std::string(text.substr(0, end));
}

}  // namespace

struct CityLookup::State {
    DatabaseLocation location;
    CityFoundFunction onFound;
    std::shared_ptr<WorkerSignals> signals;
    WTransaction transaction;

    mutable std::mutex lock;  // guards postCode, country and city
    std::string postCode;
    std::string country;
    std::string city;

    void run();
};

void CityLookup::State::run() {
    signals->Log("AddressForm::GetCityThread - thread started", 4);
    location.ApplyTo(transaction);
    transaction.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    WQuery query(&transaction);
    if (!transaction.Connect()) {
        signals->Log("AddressForm::GetCityThread - connect failed", 1);
        return;
    }
    query.SetSQL(kCityLookupSql);
    query.SetParameter(1, "00000");
    query.SetParameter(2, "D");
    if (signals->StopRequested() || !query.Open()) {
        if (!signals->StopRequested())
            signals->Log("AddressForm::GetCityThread - query->Open() failed", 1);
        transaction.Disconnect();
        return;
    }
    while (signals->WaitForWork()) {
        {
            std::lock_guard guard(lock);
            query.SetParameter(1, postCode);
            query.SetParameter(2, country);
        }
        if (!query.Requery() || query.IsEOF())
            continue;  // unknown post code, or a lookup broken off: nothing to report
        std::string found = query.GetString(1);
        {
            std::lock_guard guard(lock);
            city = found;
        }
        signals->Report([&] { onFound(found); });
    }
    signals->Log("AddressForm::GetCityThread - thread ended", 4);
    query.Close();
    transaction.Disconnect();
}

CityLookup::CityLookup(DatabaseLocation zipcity, CityFoundFunction onFound, LogFunction log)
    : location_(std::move(zipcity)), onFound_(std::move(onFound)), log_(std::move(log)) {}

CityLookup::~CityLookup() { Stop(); }

bool CityLookup::Start() {
    // Every run has its own state: a thread that did not end in time keeps the old one.
    return StartWorkerRun(thread_, state_, log_, [this] {
        auto state = std::make_shared<State>();
        state->location = location_;
        state->onFound = onFound_;
        return state;
    });
}

void CityLookup::Request(std::string_view postCode, std::string_view country) {
    if (!state_)
        return;
    {
        std::lock_guard guard(state_->lock);
        state_->postCode = firstCharacters(postCode, kCityRequestLength);
        state_->country = firstCharacters(country, kCityRequestLength);
    }
    thread_.Wake();
}

bool CityLookup::Stop(std::chrono::milliseconds timeout) { return StopWorkerRun(thread_, state_, timeout); }

bool CityLookup::IsRunning() const { return thread_.IsRunning(); }

std::string CityLookup::City() const {
    if (!state_)
        return {};
    std::lock_guard guard(state_->lock);
    return state_->city;
}

}  // namespace addresscore

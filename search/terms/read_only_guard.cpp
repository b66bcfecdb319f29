// The authorizer of read-only searches. Guards of one connection may nest: the authorizer is
// installed by the first and removed by the last.
#include "search/terms/read_only_guard.h"

#include "platform/data/wtransaction.h"

#include <strings.h>

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex guardsMutex;
std::map<WTransaction*, int> guardDepth;

bool equalsIgnoringCase(std::string_view name, const char* word)
{
    return strcasecmp(std::string(name).c_str(), word) == 0;
}

bool allowsReading(const WDataAccess& access)
{
    switch (access.kind) {
    case WDataAccess::Kind::Select:
    case WDataAccess::Kind::Function:
    case WDataAccess::Kind::Recursive:
    case WDataAccess::Kind::Transaction:  // the connection's own BEGIN and COMMIT change no data
        return true;
    case WDataAccess::Kind::Read:
        return !(equalsIgnoringCase(access.first, "KONTAKTUSER") && equalsIgnoringCase(access.second, "PASSWORD"));
    default:
        return false;
    }
}

}  // namespace

ReadOnlyStatementGuard::ReadOnlyStatementGuard(WTransaction& transaction)
{
    if (!transaction.IsConnected())
        return;
    transaction_ = &transaction;
    std::lock_guard lock(guardsMutex);
    if (guardDepth[transaction_]++ == 0)
        transaction_->SetAuthorizer(allowsReading);
}

ReadOnlyStatementGuard::~ReadOnlyStatementGuard()
{
    if (!transaction_)
        return;
    std::lock_guard lock(guardsMutex);
    if (--guardDepth[transaction_] == 0) {
        guardDepth.erase(transaction_);
        transaction_->SetAuthorizer(nullptr);
    }
}

void GuardReadOnlyForGood(WTransaction& transaction)
{
    transaction.SetAuthorizer(allowsReading);
}

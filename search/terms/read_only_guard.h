// ReadOnlyStatementGuard: while it lives, the connection refuses every statement that would
// change anything (an authorizer that allows reading only), so a search condition, also one
// loaded from a saved search, can only read. The password hashes of the users cannot be read
// either. Statements prepared before are prepared anew under the guard.
#pragma once

class WTransaction;

class ReadOnlyStatementGuard {
public:
    explicit ReadOnlyStatementGuard(WTransaction& transaction);
    ~ReadOnlyStatementGuard();
    ReadOnlyStatementGuard(const ReadOnlyStatementGuard&) = delete;
    ReadOnlyStatementGuard& operator=(const ReadOnlyStatementGuard&) = delete;

    // False when the connection was not open, so nothing is guarded.
    bool IsActive() const { return transaction_ != nullptr; }

private:
    WTransaction* transaction_ = nullptr;
};

// The same rule for good, on a connection that serves read-only searches alone (a reader of
// its own for a large result): it lasts as long as the connection.
void GuardReadOnlyForGood(WTransaction& transaction);

// The write path as the address commands use it. A command of several statements runs them as
// one batch: each statement goes through the write path as usual, and the batch is kept
// (committed, and only then journalled) when all of them succeeded, or undone as a whole at
// the first failure, so a half-made address or a half-deleted one never stays behind.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace addresscore {

// Executes one complete statement; true when it succeeded (the main window's write path).
using StatementExecutor = std::function<bool(const std::string& sql)>;

// The write path with a batch around several statements. begin starts a local transaction in
// which the write path holds back the journal; commit makes the statements permanent and
// journals them in order; rollback undoes them and drops their journal entries.
struct BatchExecutor {
    StatementExecutor execute;
    std::function<bool()> begin;
    std::function<bool()> commit;
    std::function<void()> rollback;

    bool IsComplete() const { return execute && begin && commit && rollback; }
};

// One batch in progress. Run executes while every statement before it succeeded; Finish
// commits when all succeeded and rolls back otherwise. A batch not finished is rolled back.
class WriteBatch {
public:
    explicit WriteBatch(const BatchExecutor& executor);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    bool Run(const std::string& sql);
    // Marks the batch failed without a statement (for example a lookup between statements).
    void Fail();
    bool Failed() const { return failed_; }
    // True when the batch was committed.
    bool Finish();

private:
    const BatchExecutor& executor_;
    bool open_ = false;
    bool failed_ = false;
};

// Runs the statements as one batch; true when all of them were executed and committed.
bool RunAllOrNothing(const BatchExecutor& executor, std::span<const std::string> statements);

}  // namespace addresscore

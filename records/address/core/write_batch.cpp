// Batches of statements that are kept or undone as a whole.
#include "records/address/core/write_batch.h"

namespace addresscore {

WriteBatch::WriteBatch(const BatchExecutor& executor) : executor_(executor) {
    open_ = executor_.IsComplete() && executor_.begin();
    failed_ = !open_;
}

WriteBatch::~WriteBatch() {
    if (open_)
        executor_.rollback();
}

bool WriteBatch::Run(const std::string& sql) {
    if (failed_)
        return false;
    if (!executor_.execute(sql))
        failed_ = true;
    return !failed_;
}

void WriteBatch::Fail() { failed_ = true; }

bool WriteBatch::Finish() {
    if (!open_)
        return false;
    open_ = false;
    if (failed_) {
        executor_.rollback();
        return false;
    }
    if (!executor_.commit()) {
        // A failed commit leaves the transaction to be undone; the write path logged why.
        executor_.rollback();
        failed_ = true;
        return false;
    }
    return true;
}

bool RunAllOrNothing(const BatchExecutor& executor, std::span<const std::string> statements) {
    WriteBatch batch(executor);
    for (const std::string& sql : statements)
        if (!batch.Run(sql))
            break;
    return batch.Finish();
}

}  // namespace addresscore

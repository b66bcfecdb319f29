// Batched row changes with a row-by-row second try.
#include "search/export/batched_writes.h"

#include "base/core/contact_services.h"

#include <algorithm>

namespace searchexport {

std::size_t RowsPerShownBatch(std::int64_t rows)
{
    constexpr std::int64_t kSteps = 100;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(rows / kSteps, kFewestRowsPerShownBatch, kRowsPerBatch));
}

BatchedWrites::BatchedWrites(ContactServices& services, std::size_t rowsPerBatch, journal::Secrets secrets,
                             Alone alone)
    : services_(services), rowsPerBatch_(rowsPerBatch == 0 ? 1 : rowsPerBatch), secrets_(secrets),
      alone_(std::move(alone))
{
    statements_.reserve(rowsPerBatch_);
    tags_.reserve(rowsPerBatch_);
}

BatchedWrites::~BatchedWrites()
{
    Flush();
}

void BatchedWrites::Add(std::string statement, std::int64_t tag)
{
    statements_.push_back(std::move(statement));
    tags_.push_back(tag);
    if (statements_.size() >= rowsPerBatch_)
        Flush();
}

void BatchedWrites::Add(std::string statement, journal::BoundChange bound, std::int64_t tag)
{
    if (bound_.size() == statements_.size())  // a row without one leaves the batch to its statements
        bound_.push_back(std::move(bound));
    Add(std::move(statement), tag);
}

bool BatchedWrites::JournalRefused() const
{
    return services_.JournalRefusalHeld();
}

void BatchedWrites::Flush()
{
    if (statements_.empty())
        return;
    if (JournalRefused()) {
        failed_ += static_cast<std::int64_t>(statements_.size());
        statements_.clear();
        bound_.clear();
        tags_.clear();
        return;
    }
    const bool written = bound_.size() == statements_.size()
                             ? services_.UpdateBoundBatch(statements_, bound_, secrets_)
                             : services_.UpdateBuiltBatch(statements_, secrets_);
    bound_.clear();
    if (written) {
        written_ += static_cast<std::int64_t>(statements_.size());
    } else {
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            if (JournalRefused()) {
                failed_ += static_cast<std::int64_t>(statements_.size() - i);
                break;
            }
            const bool ok = alone_ ? alone_(statements_[i], tags_[i]) : services_.UpdateBuilt(statements_[i], secrets_);
            ++(ok ? written_ : failed_);
        }
    }
    statements_.clear();
    tags_.clear();
}

}  // namespace searchexport

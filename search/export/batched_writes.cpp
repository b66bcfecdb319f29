// Batched row changes with a row-by-row second try.
#include "search/export/batched_writes.h"

#include "base/core/contact_services.h"

namespace searchexport {

BatchedWrites::BatchedWrites(ContactServices& services, std::size_t rowsPerBatch)
    : services_(services), rowsPerBatch_(rowsPerBatch == 0 ? 1 : rowsPerBatch)
{
    statements_.reserve(rowsPerBatch_);
    alone_.reserve(rowsPerBatch_);
}

BatchedWrites::~BatchedWrites()
{
    Flush();
}

void BatchedWrites::Add(std::string statement, std::function<bool()> alone)
{
    statements_.push_back(std::move(statement));
    alone_.push_back(std::move(alone));
    if (statements_.size() >= rowsPerBatch_)
        Flush();
}

void BatchedWrites::Flush()
{
    if (statements_.empty())
        return;
    if (services_.UpdateDBBatch(statements_)) {
        written_ += static_cast<std::int64_t>(statements_.size());
    } else {
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            const bool ok = alone_[i] ? alone_[i]() : services_.UpdateDB(statements_[i]);
            ++(ok ? written_ : failed_);
        }
    }
    statements_.clear();
    alone_.clear();
}

}  // namespace searchexport

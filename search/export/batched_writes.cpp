// Batched row changes with a row-by-row second try.
#include "search/export/batched_writes.h"

#include "base/core/contact_services.h"

namespace searchexport {

BatchedWrites::BatchedWrites(ContactServices& services, std::size_t rowsPerBatch, journal::Secrets secrets,
                             Alone alone)
    : services_(services), rowsPerBatch_(rowsPerBatch == 0 ? 1 : rowsPerBatch), secrets_(secrets),
      alone_(std::move(alone))
{
    statements_.reserve(rowsPerBatch_);
    tags_.reserve(rowsPerBatch_);
}

// Counts changed by this last write can no longer be read, so a caller that reports Written or
// Failed calls Flush first.
BatchedWrites::~BatchedWrites()
{
    Flush();
}

void BatchedWrites::Add(std::string statement, std::int64_t tag)
{
    add(std::move(statement), nullptr, tag);
}

void BatchedWrites::Add(std::string statement, journal::BoundChange bound, std::int64_t tag)
{
    add(std::move(statement), &bound, tag);
}

void BatchedWrites::add(std::string statement, journal::BoundChange* bound, std::int64_t tag)
{
    // A batch is opened only when no row is pending, so the first row after a flush opens the next
    // one. After one refusal by BeginBatch openOffered_ stays false, and all later rows are kept
    // instead.
    if (!open_ && statements_.empty() && openOffered_) {
        if (JournalRefused()) {
            ++failed_;
            return;
        }
        open_ = services_.BeginBatch();
        openOffered_ = open_;
    }
    if (open_) {
        const bool ok = bound ? services_.UpdateBound(statement, *bound, secrets_)
                              : services_.UpdateBuilt(statement, secrets_);
        // The row is recorded even when its write failed, because the rollback undoes the whole
        // batch and writeAlone needs every row of it, this one included.
        statements_.push_back(std::move(statement));
        tags_.push_back(tag);
        if (!ok) {
            // The batch is all or nothing: what it held is written again row by row.
            services_.RollbackBatch();
            // Cleared before the rows are written alone: Done would otherwise count them both as
            // rows of the open batch and as written or failed.
            open_ = false;
            writeAlone();
        } else if (statements_.size() >= rowsPerBatch_) {
            Flush();
        }
        return;
    }
    // Compared before the statement is added, so bound_ grows only while every earlier row has a
    // form. Rows with, without and with a form leave one form for three statements, and Flush then
    // sends the statements.
    if (bound && bound_.size() == statements_.size())  // a row without one leaves the batch to its statements
        bound_.push_back(std::move(*bound));
    statements_.push_back(std::move(statement));
    tags_.push_back(tag);
    if (statements_.size() >= rowsPerBatch_)
        Flush();
}

bool BatchedWrites::JournalRefused() const
{
    return services_.JournalRefusalHeld();
}

void BatchedWrites::Flush()
{
    if (statements_.empty())
        return;
    if (open_) {
        open_ = false;
        if (services_.CommitBatch()) {  // a commit that fails rolls the batch back
            written_ += static_cast<std::int64_t>(statements_.size());
            statements_.clear();
            tags_.clear();
        } else {
            writeAlone();
        }
        return;
    }
    if (JournalRefused()) {
        failed_ += static_cast<std::int64_t>(statements_.size());
        statements_.clear();
        bound_.clear();
        tags_.clear();
        return;
    }
    // Equal sizes mean that every kept row has its bound form, at the same index as its statement.
    const bool written = bound_.size() == statements_.size()
                             ? services_.UpdateBoundBatch(statements_, bound_, secrets_)
                             : services_.UpdateBuiltBatch(statements_, secrets_);
    bound_.clear();
    if (written) {
        written_ += static_cast<std::int64_t>(statements_.size());
        statements_.clear();
        tags_.clear();
    } else {
        writeAlone();
    }
}

void BatchedWrites::writeAlone()
{
    // The second try uses only the literal statements, so the bound forms are dropped.
    bound_.clear();
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        if (JournalRefused()) {
            // Counts this row and all after it: a refusal at index 3 of 10 rows adds 7, as the
            // first three are counted already.
            failed_ += static_cast<std::int64_t>(statements_.size() - i);
            break;
        }
        const bool ok = alone_ ? alone_(statements_[i], tags_[i]) : services_.UpdateBuilt(statements_[i], secrets_);
        ++(ok ? written_ : failed_);
    }
    statements_.clear();
    tags_.clear();
}

}  // namespace searchexport

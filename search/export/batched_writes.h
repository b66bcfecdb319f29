// Changes of many rows written in batches: the rows of up to a batch go through the services'
// all-or-nothing batch (each still journalled as a statement of its own), so a run commits once
// per batch instead of once per row. Where the services offer an open batch (BeginBatch), each row
// is written into it as it is added and the batch is committed when it is full, so a run that shows
// its progress counts rows written (Done) while its commits keep the size of a whole batch;
// otherwise a batch's rows are kept and written together when it is full. A batch that fails is
// written again row by row, so every row that can be written still is, as when each row was its
// own change; but not a batch the journal refused while the run holds the journal's refusals
// (JournalRefusalHold): the journal would refuse each of its rows, and the run stops at it
// (JournalRefused), its rows counted as failed. A row may also be given in a second form with
// bound values (journal::BoundChange): the row then runs that form, prepared once for all rows of
// its shape, while its log line and journal file carry the literal statement as before.
#pragma once

#include "base/journal/bound_change.h"
#include "base/journal/statement_secrets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ContactServices;

namespace searchexport {

inline constexpr std::size_t kRowsPerBatch = 1000;

class BatchedWrites {
public:
    // Writes one row on its own after its batch failed, given the row's statement and the tag
    // it was added with; true when it was written.
    using Alone = std::function<bool(const std::string& statement, std::int64_t tag)>;

    // `secrets`: what the caller's statement builder states about secret values in every
    // statement it adds. Without `alone` a row of a failed batch is written as it is.
    explicit BatchedWrites(ContactServices& services, std::size_t rowsPerBatch = kRowsPerBatch,
                           journal::Secrets secrets = journal::Secrets::Maybe, Alone alone = {});
    // Writes what is still pending.
    ~BatchedWrites();
    BatchedWrites(const BatchedWrites&) = delete;
    BatchedWrites& operator=(const BatchedWrites&) = delete;

    // The statement of one row, with a tag for `alone`: written into the open batch at once, or
    // kept for the batch; the batch is committed when it is full.
    void Add(std::string statement, std::int64_t tag = 0);
    // The same with the row's bound form. In an open batch the row runs it; a kept batch whose
    // every row has one goes to the services as a batch of bound forms
    // (ContactServices::UpdateBoundBatch), otherwise as statements.
    void Add(std::string statement, journal::BoundChange bound, std::int64_t tag = 0);
    // Commits the open batch or writes the kept rows.
    void Flush();

    // Rows not committed yet: those of the open batch or kept for the next one.
    std::size_t Pending() const { return statements_.size(); }
    // Rows whose write is done: committed, failed, or written into the open batch. This is what a
    // run's progress shows; a batch that fails later is written again row by row.
    std::int64_t Done() const
    {
        return written_ + failed_ + (open_ ? static_cast<std::int64_t>(statements_.size()) : 0);
    }
    std::int64_t Written() const { return written_; }
    std::int64_t Failed() const { return failed_; }
    // The journal refused a change of the run (JournalRefusalHold): nothing more is written.
    bool JournalRefused() const;

private:
    void add(std::string statement, journal::BoundChange* bound, std::int64_t tag);
    // Writes the rows of a batch that failed one by one, as far as the journal lets them.
    void writeAlone();

    ContactServices& services_;
    std::size_t rowsPerBatch_;
    journal::Secrets secrets_;
    Alone alone_;
    std::vector<std::string> statements_;
    std::vector<journal::BoundChange> bound_;  // of kept rows: empty, or one for each statement
    std::vector<std::int64_t> tags_;
    std::int64_t written_ = 0;
    std::int64_t failed_ = 0;
    bool open_ = false;         // the services' batch holds statements_, written already
    bool openOffered_ = true;   // false once the services refused to open a batch
};

}  // namespace searchexport

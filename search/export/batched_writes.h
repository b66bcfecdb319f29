// Changes of many rows written in batches: the statements of up to a batch's worth of rows go
// through the services' all-or-nothing batch (each still journalled as a statement of its
// own), so a run commits once per batch instead of once per row. A batch that fails is written
// again row by row, so every row that can be written still is, as when each row was its own
// change; but not a batch the journal refused while the run holds the journal's refusals
// (JournalRefusalHold): the journal would refuse each of its rows, and the run stops at it
// (JournalRefused), its rows counted as failed. A row may also be given in a second form with bound values (journal::BoundChange):
// the batch then runs that form, prepared once for all rows of its shape, while each row's log
// line and journal file carry the literal statement as before.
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

// The rows of one batch of a run over `rows` rows that shows its progress: a hundredth of the
// run, so that the progress, counted in rows written, moves by a percent with each batch, as
// the work does, and never waits for a batch of 1,000 - but at least kFewestRowsPerShownBatch:
// fewer rows are written too fast for a step of the bar to be seen, and each batch costs a
// commit (a small run is still one batch).
inline constexpr std::size_t kFewestRowsPerShownBatch = 100;
std::size_t RowsPerShownBatch(std::int64_t rows);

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

    // The statement of one row, with a tag for `alone`; the batch is written when it is full.
    void Add(std::string statement, std::int64_t tag = 0);
    // The same with the row's bound form. A batch whose every row has one goes to the services
    // as a batch of bound forms (ContactServices::UpdateBoundBatch); otherwise as statements.
    void Add(std::string statement, journal::BoundChange bound, std::int64_t tag = 0);
    // Writes the pending rows.
    void Flush();

    // Rows not written yet: of the rows added, those whose work is done are the others.
    std::size_t Pending() const { return statements_.size(); }
    std::int64_t Written() const { return written_; }
    std::int64_t Failed() const { return failed_; }
    // The journal refused a change of the run (JournalRefusalHold): nothing more is written.
    bool JournalRefused() const;

private:
    ContactServices& services_;
    std::size_t rowsPerBatch_;
    journal::Secrets secrets_;
    Alone alone_;
    std::vector<std::string> statements_;
    std::vector<journal::BoundChange> bound_;  // empty, or one for each statement
    std::vector<std::int64_t> tags_;
    std::int64_t written_ = 0;
    std::int64_t failed_ = 0;
};

}  // namespace searchexport

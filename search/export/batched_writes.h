// Changes of many rows written in batches: the statements of up to a batch's worth of rows go
// through the services' all-or-nothing batch (each still journalled as a statement of its
// own), so a run commits once per batch instead of once per row. A batch that fails is written
// again row by row, so every row that can be written still is, as when each row was its own
// change.
#pragma once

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
    explicit BatchedWrites(ContactServices& services, std::size_t rowsPerBatch = kRowsPerBatch);
    // Writes what is still pending.
    ~BatchedWrites();
    BatchedWrites(const BatchedWrites&) = delete;
    BatchedWrites& operator=(const BatchedWrites&) = delete;

    // The statement of one row; the batch is written when it is full. `alone` writes the row on
    // its own when its batch failed (true when it was written); without it the statement is
    // written as it is.
    void Add(std::string statement, std::function<bool()> alone = {});
    // Writes the pending rows.
    void Flush();

    // Rows not written yet.
    std::size_t Pending() const { return statements_.size(); }
    std::int64_t Written() const { return written_; }
    std::int64_t Failed() const { return failed_; }

private:
    ContactServices& services_;
    std::size_t rowsPerBatch_;
    std::vector<std::string> statements_;
    std::vector<std::function<bool()>> alone_;
    std::int64_t written_ = 0;
    std::int64_t failed_ = 0;
};

}  // namespace searchexport

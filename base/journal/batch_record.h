// The record of a journalled batch while it is committed, the one fact every reader of the
// journal folder asks about a batch's files: whether they are changes at all.
//
// A batch writes its record ".batch-<token>" (a random token of its own) into the journal folder
// before its first file and removes it after its commit. From before the record appears under
// its name until it is removed, the writing process holds an open-file-description lock on it,
// which ends with the process whichever way it ends; any account of the installation can test
// the lock (the record has the mode of a new file of the folder). In the batch's transaction the
// token goes into the table rur_commit_batch of the database, so a record whose writer is gone
// tells by the database alone whether its batch was committed (the writer died between its
// commit and the removal of the record) or never was.
//
// A batch's files are the files of the record's account numbered above the record's number,
// as many as the record counts (the batch holds the database's write lock while it places them,
// so no other change is journalled in between). A record of the former form (".batch-pending",
// written without a lock and without a token) is judged by the commit mark.
#pragma once

#include "base/journal/taken_back.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;
struct WDataError;

namespace journal {

inline constexpr std::string_view kBatchRecordPrefix = ".batch-";
inline constexpr std::string_view kFormerBatchRecordName = ".batch-pending";
inline constexpr const char* kCommitBatchTable = "rur_commit_batch";

// The writer's side: the record, written durably and held locked while this object holds it.
class BatchRecordHold {
public:
    BatchRecordHold() = default;
    ~BatchRecordHold();  // gives up the lock; the record stays (its batch was not committed)
    BatchRecordHold(const BatchRecordHold&) = delete;
    BatchRecordHold& operator=(const BatchRecordHold&) = delete;

    // Writes the record of a batch of `statements` changes placed above journal number `before`
    // by the run of kind `kind` into the folder (ending in '/'). False with errno set when it
    // cannot be written; nothing is left then.
    bool write(const std::string& directory, std::uint64_t before, const std::string& kind, std::size_t statements);
    const std::string& token() const { return token_; }
    // Removes the record, then gives up the lock. False when it stays.
    bool remove();

private:
    void release();

    std::string path_;
    std::string token_;
    int fd_ = -1;
};

// The token of the batch, written in the batch's own transaction: the proof of its commit (the
// table is made when missing). False with the database's error in *error.
bool writeBatchMark(WTransaction& connection, const std::string& token, WDataError* error);
// Drops the token of a batch whose record is gone, in a transaction of its own.
bool dropBatchMark(WTransaction& connection, const std::string& token);

enum class BatchState {
    Writing,         // its writer (or a take-back) holds the record: not committed yet
    NeverCommitted,  // its writer is gone and the database holds no commit of it
    Committed,       // its writer is gone after the commit: its files are changes like any
    Unknown,         // the record or the database cannot be read: nothing is decided
};

struct OpenBatch {
    std::string record;  // the record's name in the folder
    std::string token;   // empty for a record of the former form
    unsigned owner = 0;  // the account that wrote it
    std::uint64_t before = 0;
    std::string kind;             // the run that wrote it (taken_back.h), may be empty
    std::uint64_t statements = 0;  // 0: not recorded (the former form)
    BatchState state = BatchState::Unknown;
    std::string reason;              // why Unknown
    std::vector<std::string> files;  // its journal files, in number order
};

// Every batch record of the journal folder with its state, judged against the database the
// journal is written beside (empty: Unknown for a record whose writer is gone).
std::vector<OpenBatch> readOpenBatches(const std::string& directory, std::string_view prefix,
                                       const std::string& databaseFile);

// The names (of `names`, listed in the folder) that are changes: without the files of a batch
// that is being written or was never committed. A batch that cannot be judged keeps its files.
std::vector<std::string> withoutUncommittedBatches(const std::string& directory, std::vector<std::string> names,
                                                   const std::string& databaseFile);

// The start's take-back of this account's batches whose writer is gone: the files of a batch
// never committed are removed (added to *takenBack), the record of one committed is dropped.
// Another account's records, and a batch still written, stay; a record of the former form is
// judged only with formerToo (no program of the installation may write the journal). False when
// a batch of this account could not be judged or its files not removed; they then stay with
// their record.
bool takeBackDeadBatches(const std::string& directory, std::string_view prefix, const std::string& databaseFile,
                         bool formerToo, const std::function<void(const std::string& text, int level)>& log, TakenBack* takenBack);

}  // namespace journal

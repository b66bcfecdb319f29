// The record of a journalled batch while it is committed, the one fact every reader of the
// journal folder asks about a batch's files: whether they are changes at all.
//
// A batch, and a single change alike (a batch of one), writes its record ".batch-<token>" (a
// random token of its own) into the journal folder before any of its files has its journal name.
// From before the record appears under its name until the writer lets go of it, the writing
// process holds an open-file-description lock on it, which ends with the process whichever way it
// ends; any account of the installation can test the lock (the record has the mode of a new file
// of the folder). In the batch's transaction the token goes into the table rur_commit_batch of
// the database, so a record whose writer is gone tells by the database alone whether its batch
// was committed or never was.
//
// The record names the batch's files: each journal name with the file's inode, written while the
// file is still a temporary one. A batch's files are exactly the named files that still carry
// their inode, so nothing committed before or after it is ever taken for one of its files. A
// writer that could not remove its files again (the folder refused) adds "refused" to its record.
// A committed batch of several files keeps its record after its commit, rewritten with the line
// "committed", so it tells that without the database: the upload runs its files in one server
// transaction and removes the record once they are gone.
//
// Records of earlier versions name no files: ".batch-<token>" with a count (the files of the
// record's account numbered above the record's number, as many as it counts), and the former form
// ".batch-pending", written without a lock and without a token, judged by the commit mark.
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

// A file of a batch as its record names it.
struct NamedFile {
    std::string name;         // its journal name
    std::uint64_t inode = 0;  // of the file written under a temporary name
};

// What a record says about its batch beyond its files.
enum class BatchForm {
    Counted,  // a record of an earlier version: a count, no names
    Batch,    // a run's batch of statements
    Change,   // a single change
};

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
    // This is the form of earlier versions, naming no files.
    bool write(const std::string& directory, std::uint64_t before, const std::string& kind, std::size_t statements);
    // Writes the record naming the files the batch is about to give their journal names.
    bool write(const std::string& directory, const std::string& kind, BatchForm form,
               const std::vector<NamedFile>& files);
    // Replaces the names (a name was taken meanwhile), durably, still held. False when it cannot.
    bool rename(const std::vector<NamedFile>& files);
    // Adds to the held record that its writer could not remove its files (the folder refused).
    bool markRefused();
    // Rewrites the held record, after its batch's commit, as committed: it then tells so without
    // the database. False when it cannot (the database's proof then tells).
    bool markCommitted();
    const std::string& token() const { return token_; }
    const std::string& path() const { return path_; }
    // Removes the record, then gives up the lock. False when it stays.
    bool remove();
    // Gives up the lock; the record stays (a committed batch's record for the upload).
    void release();

private:
    bool place(const std::string& text);

    std::string path_;
    std::string kind_;
    std::string text_;
    BatchForm form_ = BatchForm::Counted;
    std::string token_;
    int fd_ = -1;
};

// The token of the batch, written in the batch's own transaction: the proof of its commit (the
// table is made when missing). False with the database's error in *error.
bool writeBatchMark(WTransaction& connection, const std::string& token, WDataError* error);
// Drops the token of a batch whose record is gone, in a transaction of its own.
bool dropBatchMark(WTransaction& connection, const std::string& token);
// Drops the tokens of batches whose records are gone inside the caller's open transaction.
bool dropBatchMarks(WTransaction& connection, const std::vector<std::string>& tokens);
// Drops, in a transaction of its own holding the database's write lock, every token whose record
// is not in the folder: no writer can place a record and commit its token in between.
bool dropOrphanBatchMarks(WTransaction& connection, const std::string& directory);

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
    BatchForm form = BatchForm::Counted;
    bool refused = false;  // its writer could not remove its files (the folder refused)
    BatchState state = BatchState::Unknown;
    std::string reason;              // why Unknown
    std::vector<std::string> files;  // its journal files, in number order
    // Drafts of its files that never got their journal names (the writer ended before), found
    // by the inodes the record names.
    std::vector<std::string> drafts;
    // Its files and drafts together in the order of its statements.
    std::vector<std::string> inOrder;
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
// never committed, and the drafts it named that never got their names, are removed (added to
// *takenBack: a single change, and a user's edit of a few statements of no named run, for what it
// was; a run's batch as many as were removed), the record of one committed is dropped unless the
// upload still has files of it to run together. Drafts of this account whose writer has ended go
// too, whatever else runs.
// Another account's records, and a batch still written, stay; a record of the former form is
// judged only with formerToo (no program of the installation may write the journal). False when
// a batch of this account could not be judged or its files not removed; they then stay with
// their record.
bool takeBackDeadBatches(const std::string& directory, std::string_view prefix, const std::string& databaseFile,
                         bool formerToo, const std::function<void(const std::string& text, int level)>& log, TakenBack* takenBack);

// The writer's retry of a batch of its own that could not remove its files (the record path):
// removes the files the record names and the record. True when they are gone; false when the
// folder still refuses, or another take-back holds the record. *removed counts the files removed.
bool removeRefusedBatch(const std::string& recordPath, std::size_t* removed);

// Whether the name is that of a batch record (of any form).
bool isBatchRecordName(std::string_view name);

}  // namespace journal

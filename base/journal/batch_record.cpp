// The batch record: written and held by the committing writer, judged by every reader of the
// journal folder, taken back by its own account's start.
#include "base/journal/batch_record.h"

#include "base/journal/change_summary.h"
#include "base/journal/commit_mark.h"
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {
namespace {

constexpr std::size_t kTokenLength = 32;
// A record names each file of its batch on a line of about 30 bytes: this is far above the
// largest batch of any run.
constexpr std::size_t kLongestRecord = 64u << 20;
// A batch of no named run of at most this many statements is a user's edit (a new address with its
// person, a field and the change date of its address): its take-back tells what it was.
constexpr std::size_t kEditStatementsTold = 8;

// The record's text: the highest journal number before the batch, then on lines of their own the
// kind of run that writes it and its count of statements (the former form holds the number alone).
// A record that names its files goes on with its form ("batch" or "change"), a line "<name>
// <inode>" per file, and "refused" when its writer could not remove them again.
struct RecordText {
    std::uint64_t before = 0;
    std::string kind;
    std::uint64_t statements = 0;
    BatchForm form = BatchForm::Counted;
    std::vector<NamedFile> files;
    bool refused = false;
    bool committed = false;
};

constexpr std::string_view kRefusedLine = "refused";
constexpr std::string_view kCommittedLine = "committed";

bool readNumber(const std::string& text, std::uint64_t* number)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    *number = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

const char* formWord(BatchForm form)
{
    return form == BatchForm::Change ? "change" : "batch";
}

std::string recordText(std::uint64_t before, const std::string& kind, BatchForm form,
                       const std::vector<NamedFile>& files)
{
    std::string text = std::to_string(before) + "\n" + kind + "\n" + std::to_string(files.size()) + "\n" +
                       formWord(form) + "\n";
    for (const NamedFile& file : files)
        text += file.name + " " + std::to_string(file.inode) + "\n";
    return text;
}

// One "<name> <inode>" line of a record.
std::optional<NamedFile> parseNamedFile(const std::string& line)
{
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return std::nullopt;
    NamedFile file;
    file.name = line.substr(0, space);
    if (!journalNumberOf(file.name, kJournalPrefix) || !readNumber(line.substr(space + 1), &file.inode))
        return std::nullopt;
    return file;
}

std::optional<RecordText> parseRecord(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    RecordText record;
    if (!readNumber(lines[0], &record.before))
        return std::nullopt;
    if (lines.size() == 1)
        return record;
    if (lines.size() < 3)
        return std::nullopt;
    record.kind = lines[1];
    // The kind is a word of the program's own; anything else is no record of it.
    for (const char c : record.kind)
        if (!(c >= 'a' && c <= 'z'))
            return std::nullopt;
    if (!readNumber(lines[2], &record.statements))
        return std::nullopt;
    if (lines.size() == 3)
        return record;
    if (lines[3] == formWord(BatchForm::Batch))
        record.form = BatchForm::Batch;
    else if (lines[3] == formWord(BatchForm::Change))
        record.form = BatchForm::Change;
    else
        return std::nullopt;
    // Every line after the form ends in a newline, so the last one is empty.
    if (lines.back() != "")
        return std::nullopt;
    lines.pop_back();
    if (lines.size() > 4 && lines.back() == kRefusedLine) {
        record.refused = true;
        lines.pop_back();
    } else if (lines.size() > 4 && lines.back() == kCommittedLine) {
        record.committed = true;
        lines.pop_back();
    }
    for (std::size_t i = 4; i < lines.size(); ++i) {
        std::optional<NamedFile> file = parseNamedFile(lines[i]);
        if (!file)
            return std::nullopt;
        record.files.push_back(std::move(*file));
    }
    if (record.files.size() != record.statements || record.files.empty())
        return std::nullopt;
    return record;
}

// Whether the name is a batch record's, and its token (empty for the former form).
bool isRecordName(std::string_view name, std::string* token)
{
    if (name == kFormerBatchRecordName) {
        token->clear();
        return true;
    }
    if (name.substr(0, kBatchRecordPrefix.size()) != kBatchRecordPrefix)
        return false;
    const std::string_view rest = name.substr(kBatchRecordPrefix.size());
    if (rest.size() != kTokenLength)
        return false;
    for (const char c : rest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    *token = std::string(rest);
    return true;
}

// The whole-file lock of an open file description: it ends with the description, so with the
// process whichever way it ends, and it conflicts with any other description, also of this
// process.
bool lockWhole(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether another description holds a lock on the file; nullopt when it cannot be asked.
std::optional<bool> lockedElsewhere(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return std::nullopt;
    return lock.l_type != F_UNLCK;
}

std::optional<std::string> readDescriptor(int fd)
{
    constexpr std::size_t kChunk = 65536;
    std::string text;
    for (;;) {
        const std::size_t at = text.size();
        text.resize(at + kChunk);
        const ssize_t got = ::pread(fd, text.data() + at, kChunk, static_cast<off_t>(at));
        text.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        if (text.size() > kLongestRecord)
            return std::nullopt;  // no record is that long
    }
}

// The database the batches' commits are looked up in, opened at the first question.
class CommitLookup {
public:
    explicit CommitLookup(const std::string& databaseFile) : file_(databaseFile) {}

    // Whether the database holds the commit of the batch; nullopt with the reason when it
    // cannot be read.
    std::optional<bool> committed(const std::string& token, std::string* reason)
    {
        if (file_.empty()) {
            *reason = "no database to judge the batch by";
            return std::nullopt;
        }
        if (!connection_.IsConnected()) {
            // Read-write, so SQLite first rolls back what a killed writer left half-done.
            connection_.SetDatabaseFile(file_);
            if (!connection_.Connect()) {
                *reason = "cannot open " + file_ + ": " + FirstErrorMessage(connection_.GetErrors());
                return std::nullopt;
            }
        }
        WQuery table(&connection_);
        table.SetSQL("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        table.SetParameter(1, WDataValue(kCommitBatchTable));
        if (!table.Open() || table.GetRowCount() == 0) {
            *reason = "cannot read " + file_ + ": " + FirstErrorMessage(table.GetErrors());
            return std::nullopt;
        }
        if (table.GetLong(1) == 0)
            return false;  // no batch was ever committed under this scheme
        WQuery mark(&connection_);
        mark.SetSQL(std::string("SELECT count(*) FROM ") + kCommitBatchTable + " WHERE token = ?");
        mark.SetParameter(1, WDataValue(token));
        if (!mark.Open() || mark.GetRowCount() == 0) {
            *reason = "cannot read " + file_ + ": " + FirstErrorMessage(mark.GetErrors());
            return std::nullopt;
        }
        return mark.GetLong(1) > 0;
    }

    const std::string& file() const { return file_; }

    // Drops the tokens whose records are gone (dropOrphanBatchMarks), when the table holds any.
    void dropOrphans(const std::string& directory)
    {
        std::string reason;
        if (!committed(std::string(), &reason).has_value())
            return;
        WQuery any(&connection_);
        if (!any.Open(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                      kCommitBatchTable + "'") ||
            any.GetLong(1) == 0)
            return;
        WQuery rows(&connection_);
        if (rows.Open(std::string("SELECT count(*) FROM ") + kCommitBatchTable) && rows.GetLong(1) > 0) {
            rows.Close();
            dropOrphanBatchMarks(connection_, directory);
        }
    }

    // Drops the token of a batch whose record is gone; the connection stays for the next.
    bool drop(const std::string& token)
    {
        std::string reason;
        return committed(token, &reason).has_value() && dropBatchMark(connection_, token);
    }

private:
    std::string file_;
    WTransaction connection_;
};

struct JournalFileOfFolder {
    std::uint64_t number = 0;
    std::string name;
    unsigned owner = 0;
};

// One scan of the folder: the records' names with their tokens, the journal files' names, and
// (asked only for a record that names no files) the journal files with their owners.
struct FolderScan {
    std::string directory;
    std::vector<std::pair<std::string, std::string>> records;
    std::vector<std::pair<std::uint64_t, std::string>> journal;
    std::vector<std::pair<std::string, std::uint64_t>> drafts;  // name and inode as listed
    std::optional<std::vector<JournalFileOfFolder>> owned;
    std::optional<std::unordered_map<std::uint64_t, std::string>> draftsByInode;

    const std::unordered_map<std::uint64_t, std::string>& draftOfInode()
    {
        if (!draftsByInode) {
            draftsByInode.emplace();
            for (const auto& [name, inode] : drafts)
                draftsByInode->emplace(inode, name);
        }
        return *draftsByInode;
    }

    const std::vector<JournalFileOfFolder>& files()
    {
        if (owned)
            return *owned;
        owned.emplace();
        for (const auto& [number, name] : journal) {
            struct stat info {};
            if (::lstat((directory + name).c_str(), &info) == 0)
                owned->push_back({number, name, static_cast<unsigned>(info.st_uid)});
        }
        std::sort(owned->begin(), owned->end(),
                  [](const JournalFileOfFolder& a, const JournalFileOfFolder& b) { return a.number < b.number; });
        return *owned;
    }
};

FolderScan scanFolder(const std::string& directory, std::string_view prefix)
{
    FolderScan scan;
    scan.directory = directory;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return scan;
    while (const dirent* item = ::readdir(dir)) {
        std::string token;
        if (isRecordName(item->d_name, &token))
            scan.records.emplace_back(item->d_name, std::move(token));
        else if (std::string_view(item->d_name).starts_with(kTemporaryEntryPrefix))
            scan.drafts.emplace_back(item->d_name, static_cast<std::uint64_t>(item->d_ino));
        else if (const auto number = journalNumberOf(item->d_name, prefix))
            scan.journal.emplace_back(*number, item->d_name);
    }
    ::closedir(dir);
    if (scan.records.empty())
        scan.journal.clear();
    return scan;
}

// The files a record names that still carry the inode it names, of the record's account.
std::vector<std::string> namedFilesPresent(const std::string& directory, const std::vector<NamedFile>& named,
                                           unsigned owner)
{
    std::vector<std::string> files;
    for (const NamedFile& file : named) {
        struct stat info {};
        if (::lstat((directory + file.name).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uint64_t>(info.st_ino) == file.inode && static_cast<unsigned>(info.st_uid) == owner)
            files.push_back(file.name);
    }
    return files;
}

// The drafts of the record's files that never got their journal names, and every file and draft
// in the order of the record, of the record's account.
void findDrafts(const std::string& directory, FolderScan& scan, const std::vector<NamedFile>& named,
                OpenBatch* batch)
{
    // The files present are those of the record in its order, so both walk along together.
    std::size_t present = 0;
    for (const NamedFile& file : named) {
        if (present < batch->files.size() && batch->files[present] == file.name) {
            batch->inOrder.push_back(file.name);
            ++present;
            continue;
        }
        if (scan.drafts.empty())
            continue;
        const auto draft = scan.draftOfInode().find(file.inode);
        if (draft == scan.draftOfInode().end())
            continue;
        struct stat info {};
        if (::lstat((directory + draft->second).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<std::uint64_t>(info.st_ino) != file.inode || static_cast<unsigned>(info.st_uid) != batch->owner)
            continue;
        batch->drafts.push_back(draft->second);
        batch->inOrder.push_back(draft->second);
    }
}

// The files of a batch of an earlier version: its account's files above its number, as many as
// it counts.
std::vector<std::string> countedFilesOfBatch(FolderScan& scan, const OpenBatch& batch)
{
    std::vector<std::string> files;
    for (const JournalFileOfFolder& file : scan.files()) {
        if (batch.statements != 0 && files.size() >= batch.statements)
            break;
        if (file.number > batch.before && file.owner == batch.owner)
            files.push_back(file.name);
    }
    return files;
}

// A file of another account than the batch's above its number, as the log names it; empty when
// there is none.
std::string foreignFileAbove(FolderScan& scan, const OpenBatch& batch)
{
    for (const JournalFileOfFolder& file : scan.files())
        if (file.number > batch.before && file.owner != batch.owner)
            return file.name + " is a change of the account " + std::to_string(file.owner);
    return {};
}

enum class Hold { Test, TakeBack };

// One record judged. With Hold::TakeBack the record (of this account) is locked and stays so
// while *lock is open; a record a writer or another take-back holds is Writing. nullopt for a
// record that is gone (its batch ended).
std::optional<OpenBatch> judgeRecord(const std::string& directory, std::string_view prefix, FolderScan& scan,
                                     const std::pair<std::string, std::string>& named, CommitLookup& lookup,
                                     Hold hold, int* lock)
{
    OpenBatch batch;
    batch.record = named.first;
    batch.token = named.second;
    const std::string path = directory + batch.record;
    const int fd = ::open(path.c_str(), (hold == Hold::TakeBack ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        const int error = errno;
        if (::lstat(path.c_str(), &info) != 0)
            return std::nullopt;
        batch.owner = static_cast<unsigned>(info.st_uid);
        batch.state = BatchState::Unknown;
        batch.reason = "cannot open the record: " + std::string(std::strerror(error));
        return batch;
    }
    *lock = fd;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        batch.state = BatchState::Unknown;
        batch.reason = "the record is no regular file";
        return batch;
    }
    batch.owner = static_cast<unsigned>(info.st_uid);
    // The record is complete once it has its name, so it reads the same whoever holds it.
    const std::optional<std::string> text = readDescriptor(fd);
    const std::optional<RecordText> record = text ? parseRecord(*text) : std::nullopt;
    if (!record) {
        batch.state = BatchState::Unknown;
        batch.reason = "unreadable batch record";
        return batch;
    }
    batch.before = record->before;
    batch.kind = record->kind;
    batch.statements = record->statements;
    batch.form = record->form;
    batch.refused = record->refused;
    batch.files = record->form == BatchForm::Counted ? countedFilesOfBatch(scan, batch)
                                                     : namedFilesPresent(directory, record->files, batch.owner);
    if (record->form == BatchForm::Counted)
        batch.inOrder = batch.files;
    else
        findDrafts(directory, scan, record->files, &batch);
    if (record->committed) {
        // It says so itself: its files are changes like any, whoever holds it.
        batch.state = BatchState::Committed;
        return batch;
    }
    // A record of the former form has no lock: its writer cannot be told from a dead one.
    if (!batch.token.empty()) {
        bool held = false;
        if (hold == Hold::TakeBack) {
            held = !lockWhole(fd, F_WRLCK);
        } else {
            const std::optional<bool> elsewhere = lockedElsewhere(fd);
            if (!elsewhere) {
                batch.state = BatchState::Unknown;
                batch.reason = "cannot test the record's lock: " + std::string(std::strerror(errno));
                return batch;
            }
            held = *elsewhere;
        }
        if (held) {
            batch.state = BatchState::Writing;
            return batch;
        }
    }
    // Unlocked: its writer is gone, or it removed the record on its way out.
    struct stat named_ {};
    if (::stat(path.c_str(), &named_) != 0 || named_.st_ino != info.st_ino || named_.st_dev != info.st_dev)
        return std::nullopt;
    if (batch.token.empty()) {
        // The former form counts no files: a file of another account above it leaves the batch's
        // files undecided, so they all stay.
        if (const std::string foreign = foreignFileAbove(scan, batch); !foreign.empty()) {
            batch.state = BatchState::Unknown;
            batch.reason = foreign;
            return batch;
        }
        if (batch.files.empty()) {
            batch.state = BatchState::NeverCommitted;
            return batch;
        }
        switch (judgeNewestEntries(directory, prefix, *journalNumberOf(batch.files.front(), prefix),
                                   lookup.file(), &batch.reason)) {
        case NewestEntries::Withdraw:
            batch.state = BatchState::NeverCommitted;
            break;
        case NewestEntries::Keep:
            batch.state = BatchState::Committed;
            break;
        case NewestEntries::Unknown:
            batch.state = BatchState::Unknown;
            break;
        }
        return batch;
    }
    const std::optional<bool> committed = lookup.committed(batch.token, &batch.reason);
    batch.state = !committed ? BatchState::Unknown : *committed ? BatchState::Committed : BatchState::NeverCommitted;
    return batch;
}

}  // namespace

BatchRecordHold::~BatchRecordHold()
{
    release();
}

void BatchRecordHold::release()
{
    if (fd_ >= 0)
        ::close(fd_);  // ends the lock
    fd_ = -1;
}

bool BatchRecordHold::write(const std::string& directory, std::uint64_t before, const std::string& kind,
                            std::size_t statements)
{
    release();
    token_ = newSeriesName();
    if (token_.empty())
        return false;
    path_ = directory + std::string(kBatchRecordPrefix) + token_;
    kind_ = kind;
    form_ = BatchForm::Counted;
    return place(std::to_string(before) + "\n" + kind + "\n" + std::to_string(statements));
}

bool BatchRecordHold::write(const std::string& directory, const std::string& kind, BatchForm form,
                            const std::vector<NamedFile>& files)
{
    release();
    token_ = newSeriesName();
    if (token_.empty())
        return false;
    path_ = directory + std::string(kBatchRecordPrefix) + token_;
    kind_ = kind;
    form_ = form;
    return rename(files);
}

bool BatchRecordHold::rename(const std::vector<NamedFile>& files)
{
    const std::optional<std::uint64_t> first =
        files.empty() ? std::nullopt : journalNumberOf(files.front().name, kJournalPrefix);
    text_ = recordText(first && *first > 0 ? *first - 1 : 0, kind_, form_, files);
    return place(text_);
}

bool BatchRecordHold::markCommitted()
{
    return fd_ >= 0 && form_ != BatchForm::Counted && place(text_ + std::string(kCommittedLine) + "\n");
}

bool BatchRecordHold::place(const std::string& text)
{
    // Locked before it has its name, so no reader ever finds the record unlocked while its
    // writer lives; its mode is that of a new file of the folder, so every account can test it.
    // A record that is replaced keeps its lock on the old file until the new one has the name.
    int error = 0;
    const std::string temporary = win::createTemporaryFileBeside(path_, &error);
    if (temporary.empty()) {
        errno = error;
        return false;
    }
    const int fd = ::open(temporary.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    const std::string directory = path_.substr(0, path_.rfind('/') + 1);
    const bool written = fd >= 0 && lockWhole(fd, F_WRLCK) && win::writeAll(fd, text) && ::fsync(fd) == 0 &&
                         ::rename(temporary.c_str(), path_.c_str()) == 0 && win::syncDirectory(directory);
    if (!written) {
        error = errno;
        ::unlink(temporary.c_str());
        if (fd_ < 0)
            ::unlink(path_.c_str());  // a new record goes whole; a replaced one keeps its old text
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return false;
    }
    release();
    fd_ = fd;
    return true;
}

bool BatchRecordHold::markRefused()
{
    if (fd_ < 0)
        return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return false;
    const std::string line = std::string(kRefusedLine) + "\n";
    return ::pwrite(fd_, line.data(), line.size(), info.st_size) == static_cast<ssize_t>(line.size()) &&
           ::fsync(fd_) == 0;
}

bool BatchRecordHold::remove()
{
    if (fd_ < 0)
        return true;
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        return false;
    win::syncDirectory(path_.substr(0, path_.rfind('/') + 1));
    release();
    return true;
}

bool writeBatchMark(WTransaction& connection, const std::string& token, WDataError* error)
{
    WQuery query(&connection);
    query.SetSQL(std::string("CREATE TABLE IF NOT EXISTS ") + kCommitBatchTable + " (token TEXT PRIMARY KEY)");
    bool ok = query.Execute();
    if (ok) {
        query.SetSQL(std::string("INSERT INTO ") + kCommitBatchTable + " (token) VALUES (?)");
        query.SetParameter(1, WDataValue(token));
        ok = query.Execute();
    }
    if (!ok && error) {
        *error = query.GetErrors().empty() ? WDataError{} : query.GetErrors().front();
        // Reported as the statement run directly on the connection it is part of.
        error->FunctionCode = static_cast<int>(WDataFunction::ExecDirect);
    }
    return ok;
}

bool dropBatchMarks(WTransaction& connection, const std::vector<std::string>& tokens)
{
    if (tokens.empty())
        return true;
    WQuery query(&connection);
    query.SetSQL(std::string("DELETE FROM ") + kCommitBatchTable + " WHERE token = ?");
    for (const std::string& token : tokens) {
        query.ClearParameters();
        query.SetParameter(1, WDataValue(token));
        if (!query.Execute())
            return false;
    }
    return true;
}

namespace {

// The tokens of the database whose records are no longer in the folder.
bool chooseOrphanBatchMarks(WTransaction& connection, const std::string& directory, std::vector<std::string>* orphans)
{
    std::vector<std::string> tokens;
    WQuery query(&connection);
    query.SetSQL("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.SetParameter(1, WDataValue(kCommitBatchTable));
    bool ok = query.Open() && query.GetRowCount() > 0;
    if (ok && query.GetLong(1) > 0) {
        WQuery marks(&connection);
        ok = marks.Open(std::string("SELECT token FROM ") + kCommitBatchTable);
        for (std::int64_t row = 1; ok && row <= marks.GetRowCount(); ++row)
            tokens.push_back(marks.GetValueAt(row, 1).GetString());
    }
    if (ok && !tokens.empty()) {
        // A folder that cannot be read shows no record: then nothing is dropped.
        if (DIR* dir = ::opendir(directory.c_str()))
            ::closedir(dir);
        else
            tokens.clear();
        const FolderScan scan = scanFolder(directory, kJournalPrefix);
        std::unordered_set<std::string> held;
        for (const auto& record : scan.records)
            held.insert(record.second);
        for (const std::string& token : tokens)
            if (held.count(token) == 0)
                orphans->push_back(token);
    }
    return ok;
}

// Drops the tokens `choose` names in a transaction of its own that holds the database's write
// lock from before they are chosen until they are gone.
bool dropBatchMarksAlone(WTransaction& connection, const std::function<bool(std::vector<std::string>*)>& choose)
{
    if (connection.InTransaction() && !connection.Commit())
        return false;
    if (!connection.BeginImmediate())
        return false;
    std::vector<std::string> tokens;
    // Its COMMIT must find the transaction, so it runs directly rather than through Commit.
    const bool ok = choose(&tokens) && dropBatchMarks(connection, tokens) && connection.ExecuteDirect("COMMIT");
    if (!ok)
        connection.Rollback();
    return ok;
}

}  // namespace

bool dropOrphanBatchMarks(WTransaction& connection, const std::string& directory)
{
    // With the write lock held no writer commits a token, and each places its record before.
    return dropBatchMarksAlone(connection, [&](std::vector<std::string>* orphans) {
        return chooseOrphanBatchMarks(connection, directory, orphans);
    });
}

bool dropBatchMark(WTransaction& connection, const std::string& token)
{
    return dropBatchMarksAlone(connection, [&](std::vector<std::string>* tokens) {
        tokens->push_back(token);
        return true;
    });
}

std::vector<OpenBatch> readOpenBatches(const std::string& directory, std::string_view prefix,
                                       const std::string& databaseFile)
{
    std::vector<OpenBatch> batches;
    FolderScan scan = scanFolder(directory, prefix);
    if (scan.records.empty())
        return batches;
    CommitLookup lookup(databaseFile);
    for (const auto& named : scan.records) {
        int fd = -1;
        std::optional<OpenBatch> batch = judgeRecord(directory, prefix, scan, named, lookup, Hold::Test, &fd);
        if (fd >= 0)
            ::close(fd);
        if (batch)
            batches.push_back(std::move(*batch));
    }
    return batches;
}

std::vector<std::string> withoutUncommittedBatches(const std::string& directory, std::vector<std::string> names,
                                                   const std::string& databaseFile)
{
    if (names.empty())
        return names;
    std::string folder = directory;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::unordered_set<std::string> uncommitted;
    for (const OpenBatch& batch : readOpenBatches(folder, kJournalPrefix, databaseFile))
        if (batch.state == BatchState::Writing || batch.state == BatchState::NeverCommitted)
            uncommitted.insert(batch.files.begin(), batch.files.end());
    if (!uncommitted.empty())
        std::erase_if(names, [&uncommitted](const std::string& name) { return uncommitted.count(name) != 0; });
    return names;
}

bool takeBackDeadBatches(const std::string& directory, std::string_view prefix, const std::string& databaseFile,
                         bool formerToo, const std::function<void(const std::string& text, int level)>& log,
                         TakenBack* takenBack)
{
    auto say = [&log](const std::string& text, int level) {
        if (log)
            log("WritePath::recoverUnfinishedBatch - " + text, level);
    };
    FolderScan scan = scanFolder(directory, prefix);
    CommitLookup lookup(databaseFile);
    // The proofs of batches whose records went after their commit are dropped once at start.
    struct Tidy {
        CommitLookup& lookup;
        const std::string& directory;
        ~Tidy()
        {
            if (!lookup.file().empty())
                lookup.dropOrphans(directory);
        }
    } tidy{lookup, directory};
    const unsigned account = ::geteuid();
    bool judged = true;
    for (const auto& named : scan.records) {
        if (named.second.empty() && !formerToo) {
            say("the journal is left as it is: a program of the installation writes the journal", 3);
            continue;
        }
        // The record of another account's batch, and with it the batch's files, stay for that
        // account's own start, which alone may take them back.
        struct stat info {};
        if (::lstat((directory + named.first).c_str(), &info) != 0)
            continue;
        if (info.st_uid != account) {
            say("the record of a batch of the account " + std::to_string(info.st_uid) +
                    " left for that account, with its journal files",
                3);
            continue;
        }
        int fd = -1;
        const std::optional<OpenBatch> batch = judgeRecord(directory, prefix, scan, named, lookup, Hold::TakeBack, &fd);
        struct Closer {
            int fd;
            ~Closer()
            {
                if (fd >= 0)
                    ::close(fd);
            }
        } closer{fd};
        if (!batch)
            continue;
        if (batch->token.empty() && batch->state == BatchState::Unknown && !foreignFileAbove(scan, *batch).empty()) {
            say("the batch's journal files kept: " + batch->reason, 2);
            continue;
        }
        switch (batch->state) {
        case BatchState::Writing:
            say("the batch of " + batch->record + " is being written, its journal files stay", 3);
            continue;
        case BatchState::Unknown:
            say("cannot judge the batch of " + batch->record + ", its journal files stay: " + batch->reason, 1);
            judged = false;
            continue;
        case BatchState::Committed:
            if (!batch->reason.empty())
                say("the batch's journal files kept: " + batch->reason, 3);
            // The record of a committed batch of several files is the upload's, which runs them
            // in one server transaction, until its files are gone.
            if (batch->form == BatchForm::Batch && !batch->files.empty())
                continue;
            break;
        case BatchState::NeverCommitted: {
            // What a single change, or a user's edit of a few statements, was is read before its
            // files go, for the notice; a run's batch is counted.
            const bool told = batch->form == BatchForm::Change ||
                              (batch->form == BatchForm::Batch && batch->kind.empty() &&
                               batch->inOrder.size() <= kEditStatementsTold);
            std::vector<std::string> statements;
            std::uint64_t removed = 0;
            std::uint64_t drafts = 0;  // of them, files that never had their journal names
            const std::unordered_set<std::string> draftNames(batch->drafts.begin(), batch->drafts.end());
            bool left = false;
            for (const std::string& file : batch->inOrder) {
                std::optional<std::string> statement;
                if (told)
                    statement = win::readWholeFile(directory + file);
                if (::unlink((directory + file).c_str()) != 0) {
                    if (errno == ENOENT)
                        continue;
                    say("cannot remove " + file + ": " + std::strerror(errno), 1);
                    left = true;
                    break;
                }
                ++removed;
                if (draftNames.count(file) != 0)
                    ++drafts;
                if (told)
                    statements.push_back(statement.value_or(std::string()));
            }
            if (removed > 0)
                win::syncDirectory(directory);
            const char* why = batch->refused ? "refused by the journal folder while it was saved"
                                             : "never committed";
            if (removed > 0)
                say(win::formatPrintf("removed the %d journal file(s) of a %s that was %s",
                                      {static_cast<int>(removed),
                                       std::string(batch->form == BatchForm::Change ? "change" : "batch"),
                                       std::string(why)}),
                    2);
            if (drafts > 0)
                say(win::formatPrintf("%d of them still drafts, never named", {static_cast<int>(drafts)}), 2);
            if (!batch->kind.empty() && removed > 0)
                say("the batch was written by the run " + batch->kind, 2);
            if (takenBack && removed > 0) {
                std::optional<ChangeSummary> edit;
                if (batch->form == BatchForm::Change)
                    edit = summarizeChange(statements.front());
                else if (told && !left && !batch->refused)
                    edit = summarizeEdit(statements);
                if (edit) {
                    takenBack->changes.push_back(std::move(*edit));
                } else if (batch->refused) {
                    // The files it left in the journal, as its writer was told when they were
                    // refused: a file removed before is none, nor are the drafts beside them.
                    takenBack->refusedKind = batch->kind;
                    takenBack->refused += removed - drafts;
                } else {
                    // Every change of it that was taken back, named or not yet.
                    takenBack->kind = batch->kind;
                    takenBack->records += removed;
                }
            }
            if (left) {
                judged = false;
                continue;
            }
            break;
        }
        }
        if (::unlink((directory + batch->record).c_str()) != 0 && errno != ENOENT) {
            say("cannot remove the record " + batch->record, 1);
            judged = false;
            continue;
        }
        win::syncDirectory(directory);
        if (!batch->token.empty() && !lookup.drop(batch->token))
            say("cannot drop the commit of " + batch->record + " from the database", 2);
    }
    // What writers of this account that ended left of drafts no record named (killed while they
    // wrote them) goes too; a live writer's drafts, and another account's, stay.
    std::size_t drafts = 0;
    for (const auto& [name, inode] : scan.drafts) {
        const std::optional<long> writer = draftProcess(name);
        struct stat info {};
        if (!writer || !draftWriterGone(*writer) || ::lstat((directory + name).c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != account)
            continue;
        if (::unlink((directory + name).c_str()) == 0)
            ++drafts;
    }
    if (drafts > 0)
        say(win::formatPrintf("removed %d draft(s) of journal files whose writer ended before it named them",
                              {static_cast<int>(drafts)}),
            2);
    return judged;
}

bool isBatchRecordName(std::string_view name)
{
    std::string token;
    return isRecordName(name, &token);
}

bool removeRefusedBatch(const std::string& recordPath, std::size_t* removed)
{
    *removed = 0;
    const int fd = ::open(recordPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;  // taken back already
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (!lockWhole(fd, F_WRLCK))
        return false;  // a take-back of another program holds it
    const std::optional<std::string> text = readDescriptor(fd);
    const std::optional<RecordText> record = text ? parseRecord(*text) : std::nullopt;
    if (!record || record->form == BatchForm::Counted)
        return false;
    const std::string directory = recordPath.substr(0, recordPath.rfind('/') + 1);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    for (const std::string& file : namedFilesPresent(directory, record->files, static_cast<unsigned>(info.st_uid))) {
        if (::unlink((directory + file).c_str()) != 0 && errno != ENOENT)
            return false;
        ++*removed;
    }
    if (::unlink(recordPath.c_str()) != 0 && errno != ENOENT)
        return false;
    win::syncDirectory(directory);
    return true;
}

}  // namespace journal

// The memory of the ids this installation has handed out, kept outside the database copy. The
// local copy is replaced by the server's at every download, and the server keeps no row of a
// deleted record, so the largest id in the copy can be lower than an id handed out before;
// handed out again, that id would make another copy's offline edits of the deleted record land
// on the new one. The mark of a table's id column is the highest id of the range that may have
// been handed out: it is stored durably before an id above it is used, so neither a download
// nor a crash lets an id come back.
//
// The marks live in the registry below the product key, one key per client number (the mark
// belongs to the range, not to the number configured now): "IdMarks\<client>", one number value
// per "<table>.<column>" in lower case. Ids are reserved in blocks, so a bulk path writes the
// registry once per block; a block starts small and doubles while it is used up, up to
// kMaxIdBlock, and a restart skips at most the rest of a block. The address database carries
// the marks too (id_mark_table.h), for an installation whose registry is lost or made anew.
#pragma once

#include "base/text/log_sink.h"
#include "platform/win/registry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace apprights {

inline constexpr std::uint32_t kFirstIdBlock = 16;
inline constexpr std::uint32_t kMaxIdBlock = 4096;

class IdMarks {
public:
    // The marks below keyPath (the product key) of the hive.
    IdMarks(win::Hive hive, std::string keyPath);
    IdMarks(const IdMarks&) = delete;
    IdMarks& operator=(const IdMarks&) = delete;

    // The id to hand out for table.column in the range [first, last] of the client number, at
    // least `candidate` (the largest id of the range in the database plus one): above every id
    // handed out before and covered by the stored mark. 0, logged, when the range is used up or
    // the mark cannot be stored. With a count, the first of that many ids in a row, all covered
    // by the stored mark. A new block also starts above `carried`, the mark the database
    // carries. *covered, when given, receives the stored mark that covers them. Safe to call
    // from several threads.
    std::uint32_t Take(std::string_view table, std::string_view column, int clientNumber, std::uint32_t candidate,
                       std::uint32_t first, std::uint32_t last, const apptext::LogSink& log, std::uint32_t count = 1,
                       std::uint32_t carried = 0, std::uint32_t* covered = nullptr);

    // The stored mark (0 when none): the highest id that may have been handed out.
    std::uint32_t StoredMark(std::string_view table, std::string_view column, int clientNumber) const;

    // The key that holds the marks of a client number.
    std::string KeyOf(int clientNumber) const;

private:
    struct Column {
        std::uint32_t next = 0;      // the next id of the reserved block
        std::uint32_t reserved = 0;  // the stored mark: the block's last id
        std::uint32_t block = kFirstIdBlock;
    };

    win::Hive hive_;
    std::string keyPath_;
    std::mutex mutex_;
    std::map<std::string, Column> columns_;  // by "<client>\<table>.<column>"
};

// The value name of a column's mark.
std::string IdMarkName(std::string_view table, std::string_view column);

}  // namespace apprights

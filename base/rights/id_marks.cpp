// The ids handed out by this installation, remembered in the registry in blocks.
#include "base/rights/id_marks.h"

#include "platform/win/format_message.h"

#include <algorithm>
#include <cctype>

namespace apprights {

// Hands out ids per client number, table and column from blocks reserved in the registry. Take
// serves from memory while the current block lasts; otherwise it picks an id above the stored mark
// and stores the new block's end before giving out an id from it. A run that ends early therefore
// leaves a gap instead of ids a later run would hand out again. The lower-cased name keys both the
// registry value and the entry in memory.
std::string IdMarkName(std::string_view table, std::string_view column)
{
    std::string name;
    name.reserve(table.size() + column.size() + 1);
    for (char c : table)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    name += '.';
    for (char c : column)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

IdMarks::IdMarks(win::Hive hive, std::string keyPath) : hive_(hive), keyPath_(std::move(keyPath)) {}

std::string IdMarks::KeyOf(int clientNumber) const
{
    return keyPath_ + "\\IdMarks\\" + std::to_string(clientNumber);
}

std::uint32_t IdMarks::StoredMark(std::string_view table, std::string_view column, int clientNumber) const
{
    const auto value = win::regGetValue(hive_, KeyOf(clientNumber), IdMarkName(table, column));
    // A missing mark and a value of another type both read as 0 here, whereas Take refuses the
    // latter.
    return value && value->type == win::RegType::Number ? value->number : 0;
}

std::uint32_t IdMarks::Take(std::string_view table, std::string_view column, int clientNumber,
                            std::uint32_t candidate, std::uint32_t first, std::uint32_t last,
                            const apptext::LogSink& log, std::uint32_t count, std::uint32_t carried,
                            std::uint32_t* covered)
{
    count = std::max<std::uint32_t>(count, 1);
    const std::string name = IdMarkName(table, column);
    const std::string key = KeyOf(clientNumber);
    std::lock_guard lock(mutex_);
    Column& mark = columns_[std::to_string(clientNumber) + "\\" + name];
    // 64 bits keep the additions below from wrapping near the top of the 32-bit range.
    std::uint64_t id = std::max<std::uint64_t>({candidate, first, mark.next});

    // The reserved end is inclusive: with next 11 and reserved 14, four ids still fit, but five
    // would end at 15 and need a new block.
    if (mark.next == 0 || id + count - 1 > mark.reserved) {
        // A new block: above the stored mark, which another run of the program may have moved,
        // and above the database's.
        if (carried != 0)
            id = std::max<std::uint64_t>(id, std::uint64_t(carried) + 1);
        win::RegValue stored;
        const win::RegStatus read = win::regQueryValue(hive_, key, name, stored);
        // NotFound is simply the first draw; after any other failure the mark is unknown, so no id
        // is given.
        if (read != win::RegStatus::Ok && read != win::RegStatus::NotFound) {
            apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id mark %1!s!\\%2!s! cannot be read: %3!s!",
                                                      {key, name, win::regLastError()}), 1);
            return 0;
        }
        if (read == win::RegStatus::Ok && stored.type != win::RegType::Number) {
            apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id mark %1!s!\\%2!s! is not a number",
                                                      {key, name}), 1);
            return 0;
        }
        if (read == win::RegStatus::Ok)
            id = std::max<std::uint64_t>(id, std::uint64_t(stored.number) + 1);
        if (id + count - 1 > last) {
            apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id range of client %1!d! in %2!s!.%3!s! is used up",
                                                      {clientNumber, table, column}), 1);
            return 0;
        }
        if (mark.reserved != 0)
            mark.block = std::min(mark.block * 2, kMaxIdBlock);  // the last block was used up
        // From id 101 a block of 10 ends at 110, while a count of 25 stretches it to 125, in both
        // cases cut at last.
        const std::uint32_t end =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(id + std::max(mark.block, count) - 1, last));
        // Stored before next and reserved change, so after a failure the next call tries to
        // reserve again.
        if (win::regSetValue(hive_, key, name, win::RegValue::ofNumber(end)) != win::RegStatus::Ok) {
            apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id mark %1!s!\\%2!s! cannot be stored: %3!s!",
                                                      {key, name, win::regLastError()}), 1);
            return 0;
        }
        mark.reserved = end;
    }
    mark.next = static_cast<std::uint32_t>(id + count);
    if (covered)
        *covered = mark.reserved;
    return static_cast<std::uint32_t>(id);
}

}  // namespace apprights

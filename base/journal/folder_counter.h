// The journal folder's counter: the highest journal number any writer of the folder has taken,
// in the file ".counter", read and advanced under its flock. Every process and every account that
// writes the folder takes its numbers here, so a change's number is higher than that of every
// change committed before it in the folder, whichever program wrote it; a program that ran long
// never takes a number an upload freed below files that still wait.
//
// The file needs no flush: a crash that loses it ends every writer, and each program sets its
// floor from the folder's listing at its start. A missing or unreadable file is made again from
// the folder's highest name. A counter that cannot be opened, locked or advanced gives no number:
// the change is refused rather than numbered out of order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace journal {

inline constexpr std::string_view kCounterFileName = ".counter";

class FolderCounter {
public:
    // directory ends in '/'; prefix is the journal files' name prefix.
    FolderCounter(std::string directory, std::string prefix);

    // Takes the next numbers, one for each element in ascending order, under one lock: above
    // both the folder's counter and floor (the highest number this program knows of), each with
    // its file name free now (one lstat each). The folder's counter moves to the last. False with
    // errno set when the counter cannot be used (EOVERFLOW once no number is left).
    bool take(std::uint64_t floor, std::span<std::uint64_t> numbers);
    // The highest number taken in the folder so far, and never below floor; the counter stays.
    std::uint64_t highest(std::uint64_t floor) const;

    const std::string& path() const { return path_; }

private:
    std::string directory_;
    std::string prefix_;
    std::string path_;
};

// The counter file's text for a number, and the number read back out of it (nullopt for a text
// that holds none).
std::string counterText(std::uint64_t number);
std::optional<std::uint64_t> counterOfText(std::string_view text);

}  // namespace journal

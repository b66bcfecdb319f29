// The byte layer of a saved search (".stc"): NUL-terminated strings one after another, with no
// header, lengths or counts. The writer collects a whole file in memory, so that a file is
// written at once (or refused as too large) and never left half-written; the reader walks the
// strings of a loaded file and never reads past its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace search {

// The reader of saved searches has always read at most this many bytes of a file; a larger
// search is refused when saved and when loaded instead of being cut.
inline constexpr std::size_t kSavedSearchLimit = 8191;

class StcWriter {
public:
    // Appends the text and one NUL byte.
    void WriteString(std::string_view text);
    // A value of a term's record: an empty value is written as a single space.
    void WriteValue(std::string_view value);
    const std::string& Data() const { return data_; }

private:
    std::string data_;
};

class StcReader {
public:
    explicit StcReader(std::string_view data) : data_(data) {}
    bool AtEnd() const { return position_ >= data_.size(); }
    // The bytes up to the next NUL (or the end of the data); empty at the end.
    std::string Next();
    // As Next, without moving past the string.
    std::string Peek() const;

private:
    std::string_view data_;
    std::size_t position_ = 0;
};

// True when a condition read from a saved search stays inside its own parentheses once it is
// enclosed in them: every "(" outside a '...' literal is closed, no ")" closes more than it
// opened, every literal ends, and it holds no statement separator, no comment and no quoted
// identifier ("...", [...], `...`), none of which a condition of this program contains.
bool IsSelfContainedCondition(std::string_view condition);

}  // namespace search

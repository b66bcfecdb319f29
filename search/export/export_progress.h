// What an export reports while it reads the rows and what it collected: the body of the file,
// the number of rows and whether the user cancelled; and how an export on a thread ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace searchexport {

struct ExportProgressHooks {
    // Read before each row; true stops between two rows.
    std::function<bool()> cancelled;
    // After each row: the number of rows done.
    std::function<void(std::int64_t done)> position;
};

// How an export that writes its file on a thread of its own ended: the file written whole; the
// statement not opened or a row not read; no rows; cancelled; the file not written. In every
// case but the first the chosen file stays as it was.
enum class ExportOutcome { Written, NotOpened, NoRows, Cancelled, NotWritten };

struct ExportBody {
    std::string text;
    std::int64_t rows = 0;
    bool cancelled = false;
    bool failed = false;      // a row could not be read: the body is not whole
    bool unwritten = false;  // a part handed on to the file could not be written
};

}  // namespace searchexport

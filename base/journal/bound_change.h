// A change the program built twice: as the literal statement the log line and the journal file
// carry, and as a statement with a question mark for each value and the values bound to it,
// which the connection prepares once for all changes of the same shape.
#pragma once

#include "platform/data/wdatavalue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace journal {

struct BoundChange {
    std::string sql;                 // the statement with "?" where the literal has a value
    std::vector<WDataValue> values;  // bound in order; texts as the literal stores them
    // The places (indexes into values) where the literal calls now(): bound to the time of the
    // change, the same time the literal is given.
    std::vector<std::size_t> nowAt;
};

}  // namespace journal

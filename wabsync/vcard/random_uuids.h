// Random (version 4) UUIDs for the entry ids of new cards, many per run: one generator seeded
// once from the system's random source instead of a read of that source per id.
#pragma once

#include <random>
#include <string>

namespace wabsync {

class RandomUuids {
public:
    // Seeds the generator with 256 bits from the system's random source, so that two runs (or
    // two machines) do not draw the same sequence.
    RandomUuids();
    // The next UUID in its usual text form, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case
    // (y one of 8, 9, a, b): 122 random bits.
    std::string next();

private:
    std::mt19937_64 engine_;
};

}  // namespace wabsync

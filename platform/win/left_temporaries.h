// The temporary files that writers killed before their rename left beside a target, removed as
// the target is written again, so every whole-file write cleans up after its earlier runs.
#pragma once

#include <cstddef>
#include <string>

namespace win {

// Removes the temporary files of the target's name in its folder that removeLeftTemporary
// (files.h) would remove: ".<name>.<pid>-<n>.tmp" of this user whose process has ended. Each
// folder is read once per process, on the first write into it, so a writer of many files in one
// folder does not read it again for each; a temporary left later is found by the next process.
void removeLeftTemporariesOf(const std::string& target);

// Removes, in a fresh scan of its folder, the temporary files of the target's name that no
// writer holds (held_file.h): those of every writer that died, whatever process now has its id.
// Only for a target written through AtomicFileWriter alone (files.h), which holds its temporary
// file until its commit; the number removed.
std::size_t removeUnheldTemporariesOf(const std::string& target);

// The folder was just cleaned whole (removeLeftTemporaries): it is not read again for the above.
void noteLeftTemporariesRemoved(const std::string& directory);

}  // namespace win

// The temporary files that writers killed before their rename left beside a target, removed as
// the target is written again, so every whole-file write cleans up after its earlier runs.
#pragma once

#include <cstddef>
#include <string>

namespace win {

// Removes the temporary files of the target's name in its folder that removeLeftTemporary
// (files.h) would remove: held ones nobody holds, and others of this user whose process has
// ended. Each folder is read once per process, on the first write into it, so a writer of many
// files in one folder does not read it again for each; a temporary left later is found by the
// next process, or by removeUnheldTemporaries.
void removeLeftTemporariesOf(const std::string& target);

// Removes, in a fresh scan of its folder, the temporary files of the target's name that no
// writer holds (held_file.h): those of every writer that died, whatever process now has its id.
// Only for a target written through AtomicFileWriter alone (files.h), which holds its temporary
// file until its commit; the number removed.
std::size_t removeUnheldTemporariesOf(const std::string& target);

// Removes, in a fresh scan of the folder, the held temporary files (AtomicFileWriter's, files.h)
// of every target that no writer holds: those of writers that died, of any process or account,
// as far as this account may read and remove them. A file a writer still holds, and every
// temporary file of another kind, stays. For a folder where writers come and go, such as one the
// user exports into; the number removed.
std::size_t removeUnheldTemporaries(const std::string& directory);

// The folder was just cleaned whole (removeLeftTemporaries): it is not read again for the above.
void noteLeftTemporariesRemoved(const std::string& directory);

}  // namespace win

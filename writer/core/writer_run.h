// One run of rur.writer: the arguments ("/n", "/t<macro template>", the document template), the
// hand-over values (report and data file names and the record count in; out the stage "0" to
// "3", in stage 1 the record being read and merged, in stage 2 the record being written onto
// the pages), reading, merging and writing the report. Stage "3" is set only once the report
// is in place, and the report's name handed over then is the one it was written under.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace writer {

struct HandOverAccess {
    std::function<std::string(const std::string& name)> read;
    std::function<void(const std::string& name, const std::string& value)> write;
};

// The hand-over values in the registry store under the current user.
HandOverAccess RegistryHandOver();

// Lets the allocator keep freed memory for the next request instead of handing it back to the
// system at once: the PDF output takes and frees large buffers for every page, and giving them
// back each time costs more than the page's drawing. Called once at the start of the program.
void KeepFreedMemory();

// 0 when the report was written; otherwise 1 with a one-line reason.
int RunWriter(const std::vector<std::string>& args, const HandOverAccess& handOver, std::string& reason);

}  // namespace writer

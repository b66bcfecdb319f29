// Reader of the UI-text source files (data/messages/*.txt): blocks of a "[tag]" line followed
// by "de = ..." and "en = ..." lines. The format is described in data/README.md and at the top
// of each file; this reader refuses anything it does not describe.
#pragma once

#include "data/tools/source_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbsource {

struct MessageText {
    std::string tag;
    std::string german;
    std::string english;
    std::string file;  // where the tag was defined, for later error messages
    int line = 0;
};

// Parses the content of one source file. Faults (unknown lines, bad escapes, a tag without
// one of its languages, a tag defined twice in the file, ...) are appended to errors; the
// texts that were read completely are returned either way.
std::vector<MessageText> parseMessageSource(std::string_view content, const std::string& fileName,
                                            SourceErrors& errors);

// Reads every file and checks that no tag is defined twice, also across files.
std::vector<MessageText> readMessageSources(const std::vector<std::string>& paths, SourceErrors& errors);

}  // namespace dbsource

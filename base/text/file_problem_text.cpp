// One UI text per reason a file is refused.
#include "base/text/file_problem_text.h"
#include "base/text/failure_reason.h"

#include "platform/win/format_message.h"

#include <cerrno>
#include <cstring>

namespace apptext {

// Translates a read problem into a text key and lets the caller's lookup supply the sentence, so
// no wording is kept here. Only the size limit and the system's reason are filled in afterwards.
std::string FileProblemText(win::ReadProblem problem, int error, std::uint64_t limitBytes,
                            const std::function<std::string(const std::string&)>& uiText)
{
    switch (problem) {
    case win::ReadProblem::None: return {};
    case win::ReadProblem::Missing: return uiText("file_missing");
    case win::ReadProblem::Folder: return uiText("file_folder");
    case win::ReadProblem::NotAFile: return uiText("file_notafile");
    case win::ReadProblem::TooLarge:
        // Whole mebibytes, rounded down: 10485760 bytes are shown as 10.
        return win::formatMessage(uiText("file_toolarge"), {limitBytes / (1024 * 1024)});
    case win::ReadProblem::NoAccess: return uiText("file_noaccess");
    case win::ReadProblem::Empty: return uiText("file_empty");
    case win::ReadProblem::Unreadable: break;
    }
    // An error number of 0 would name no failure, so EIO stands in for it.
    return win::formatMessage(uiText("file_unreadable"), {SystemFailureReason(error != 0 ? error : EIO, uiText)});
}

}  // namespace apptext

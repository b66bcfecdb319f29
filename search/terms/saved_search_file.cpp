// Whole-file access to saved searches.
#include "search/terms/saved_search_file.h"

#include "platform/win/file_read.h"
#include "platform/win/files.h"
#include "search/terms/saved_search_format.h"


namespace search {

SavedSearchRead ReadSavedSearchFile(const std::string& path)
{
    SavedSearchRead result;
    win::FileRead file = win::readRegularFile(path, kSavedSearchLimit);
    result.problem = file.problem;
    result.error = file.error;
    switch (file.problem) {
    case win::ReadProblem::None: result.data = std::move(file.content); break;
    case win::ReadProblem::TooLarge: result.status = SavedSearchRead::TooLarge; break;
    case win::ReadProblem::Unreadable: result.status = SavedSearchRead::ReadFailed; break;
    default: result.status = SavedSearchRead::OpenFailed; break;
    }
    return result;
}

bool WriteSavedSearchFile(const std::string& path, std::string_view data, int* error)
{
    // The file the user chose keeps what it had: its mode, owner and group.
    return win::writeFileAtomically(path, data, error, win::ReplacedFile::AsItWas);
}

}  // namespace search

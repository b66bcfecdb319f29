// Writing the print-data file, the same for every print (the export of a statement's rows and
// the e-mail page's one mail): the file is emptied when the print starts, so that a reader
// meanwhile finds no data of an earlier print, and filled at the end in one piece through a
// temporary file beside it and a rename. A failed or short write leaves it at zero bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace printcore {

// Writes a whole file; false with errno in *error. The print's writer is win::writeFileAtomically.
using WholeFileWriter = std::function<bool(const std::string& path, std::string_view data, int* error)>;

// Creates the file or replaces it with an empty one (the system's own file: its mode as
// win::writeFileAtomically gives it); false with errno in *error.
bool EmptyPrintDataFile(const std::string& path, int* error);

// Writes the text as the whole file through `write` (empty: win::writeFileAtomically, which
// detects a short write; with `cancelled`, through its temporary file in parts of a mebibyte,
// asking it between two parts); after a failure or a Cancel the file holds zero bytes again.
// False with errno in *error (EIO when the writer gave none, ECANCELED after a Cancel). First
// the temporary files writers killed while they wrote left in the folder are taken away; those a
// writer still holds stay (removeUnheldTemporaries, left_temporaries.h).
bool WritePrintDataFile(const std::string& path, std::string_view text, const WholeFileWriter& write, int* error,
                        const std::function<bool()>& cancelled = {});

}  // namespace printcore

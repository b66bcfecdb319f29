// The file of an export: the path chosen in the file dialog made complete (refused names, the
// extension of the chosen file type), and the file written whole through a temporary file and
// rename, so no reader ever sees a partial export.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win {
class AtomicFileWriter;
}

namespace searchexport {

// The path to write: nothing when the base name is empty or begins with "."; a name without
// extension gets ".csv" (file type 1) or ".txt" (file type 2), as the filters write them, none
// for the type "all files". A name that ends in a dot keeps no extension.
std::optional<std::string> ExportTargetPath(const std::string& chosen, int filterIndex);

// Opens the writer of the export file, which replaces the file at its commit keeping its mode
// and, where this account may give them, its owner and group. First the temporary files that
// writers killed while they wrote left in the folder are taken away, of whatever file, process or
// account; those a writer still holds stay (removeUnheldTemporaries, left_temporaries.h).
bool OpenExportFile(win::AtomicFileWriter& file, const std::string& path);

// Replaces the file with the content; a file that was there keeps its mode and, where this
// account may give them, its owner and group. False when any part could not be written.
bool WriteExportFile(const std::string& path, std::string_view content);

// True when a temporary file can be made beside the path, as an export that replaces it at its
// end makes one; the path itself is left as it is.
bool CanWriteExportFile(const std::string& path);

// Every double quote of a value becomes an apostrophe, so the quotes of the file stay its own.
std::string QuoteFree(std::string value);

// Characters of a UTF-8 text, and its first n characters.
std::size_t Utf8Length(const std::string& text);
std::string Utf8Prefix(const std::string& text, std::size_t characters);
// The bytes of the first n characters.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters);

}  // namespace searchexport

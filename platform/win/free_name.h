// Numbered names of files made in a folder that other programs make files in too (the programs
// of other accounts of a shared installation included): the name is taken at the moment its
// file is made, exclusively, so a file is never made over one another program made; a name
// that is taken gives way to the next free number. What a program counted or read of the
// folder before is only where the search starts: the folder alone says which names are free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win {

// A name with a number before its extension: "<stem><number><suffix>" ("WordReport" 7 ".pdf").
// A name without such a number has none; its next names number from 1 ("report.pdf",
// "report1.pdf", "report2.pdf", ...).
struct NumberedName {
    std::string stem;  // with the folder
    std::optional<std::uint64_t> number;
    std::string suffix;

    std::string text() const;
    // The same name with the next number.
    NumberedName next() const;
};

// Splits a path: the digits that end its file name before the last dot (or at its end) are the
// number.
NumberedName splitNumberedName(const std::string& path);

// Gives the finished file `temporary` (in the same folder) the name `wanted` when nothing is
// there, else the name with the next free number: the file appears under its name whole and
// exclusively (a hard link, or where the file system has none, an empty file made with O_EXCL
// that the temporary file then replaces). The temporary file is gone afterwards. The name it
// got; empty with the errno value in *error when it got none (the temporary file then stays).
std::string publishUnderFreeName(const std::string& temporary, const std::string& wanted, int* error = nullptr);

}  // namespace win

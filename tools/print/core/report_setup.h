// The installation side of printing: the registry entries that name the document-merge program
// and its version, so a fresh installation prints at once, and the one-time adjustment of the
// shipped template files to the registered version.
#pragma once

#include "tools/print/core/print_ui.h"

#include <string>

namespace printcore {

// The version the installation registers: the newest the adjustment knows.
inline constexpr const char* kRegisteredVersion = "Word.Application.11";

// Writes the program's command ("<program directory>rur.writer" in quotes, then "/n") and the
// version where no command or version is registered; entries already present stay. False when
// the store cannot be written.
bool RegisterReportProgram(const std::string& programDirectory);

// Deletes and renames the version-specific template files below "PrintTemplates/" of the
// program directory as the registered version needs; failures of single files are ignored.
void AdjustTemplatesToVersion(const std::string& programDirectory, const PrintUi& ui);

}  // namespace printcore

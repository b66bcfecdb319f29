// The guarded help call: the help file (HTML or PDF) is opened with the desktop's viewer, and a
// viewer that fails by throwing is reported instead of ending the program, so that the caller
// can fall back to opening the file with the shell. The shell's part is the document opener:
// it hands a file to the program the desktop has for it and tells whether there was one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class WWindow;

// Hands the file to the program the desktop has for it; false when none was found.
using DocumentOpener = std::function<bool(const std::string& path)>;

// Replaces the opener (an empty function restores the default). The default asks the desktop;
// in unattended runs it only names the file on standard error and counts as opened.
void SetDocumentOpener(DocumentOpener opener);
// Opens the file with the installed opener; false when no program could show it.
bool OpenDocument(const std::string& path);

// Shows the help file for the window; the command (0: the file's default topic) and its data
// are handed on. Returns what the viewer reports, which the guard does not look at.
using HelpViewer = std::function<bool(WWindow* window, const std::string& helpFile, int command,
                                      std::uintptr_t data)>;

// Replaces the viewer (an empty function restores the default). The default opens the file
// through the document opener and fails by throwing when no program could show it, so that
// the caller's fallback runs.
void SetHelpViewer(HelpViewer viewer);

// 1 when the viewer returned, whatever it answered; 0 when an exception left it.
std::int32_t ShowHtmlHelpGuarded(WWindow* window, const std::string& helpFile, int command,
                                 std::uintptr_t data);

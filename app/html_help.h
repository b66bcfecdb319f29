// The guarded help call: the help file (HTML or PDF) is opened with the desktop's viewer, and a
// viewer that fails by throwing is reported instead of ending the program, so that the caller
// can fall back to opening the file with the shell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class WWindow;

// Shows the help file for the window; the command (0: the file's default topic) and its data
// are handed on. Returns what the viewer reports, which the guard does not look at.
using HelpViewer = std::function<bool(WWindow* window, const std::string& helpFile, int command,
                                      std::uintptr_t data)>;

// Replaces the viewer (an empty function restores the default). The default opens the file
// with the desktop's viewer; in unattended runs it only names the file on standard error.
void SetHelpViewer(HelpViewer viewer);

// 1 when the viewer returned, whatever it answered; 0 when an exception left it.
std::int32_t ShowHtmlHelpGuarded(WWindow* window, const std::string& helpFile, int command,
                                 std::uintptr_t data);

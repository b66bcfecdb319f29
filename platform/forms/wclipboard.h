// The desktop's clipboard, as plain text.
#pragma once

#include <string>

enum class WClipboardResult { Done, NoClipboard, NotTaken };

// Replaces the clipboard's content by the text; says whether there was no clipboard or it
// did not take the text.
WClipboardResult SetClipboardText(const std::string& text);
// The clipboard's text; empty when it holds none.
std::string GetClipboardText();

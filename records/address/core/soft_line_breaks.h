// Soft line breaks of the info box. The classic multi-line edit reported the points where it
// wrapped a long line as "\r\r\n", and texts saved by it (or pasted from it) still carry them;
// a saved text must not depend on the width of the window that showed it, so they are removed
// before saving. Qt never puts its wrap points into a text; its raw document text holds U+2028
// for a break typed inside a paragraph, which is a real break and becomes the "\n" that Qt's
// plain text gives for it, so raw and plain text of a box save alike.
#pragma once

#include <string>
#include <string_view>

namespace addresscore {

// The text with every "\r\r\n" removed (the line goes on where it was wrapped) and every
// U+2028 turned into "\n". Other line breaks stay as they are.
std::string RemoveSoftLineBreaks(std::string_view text);

}  // namespace addresscore

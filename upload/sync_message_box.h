// The message box of rur.sync: a plain OK box that "/NOMESSAGEBOX" switches off for the whole
// program, owned by the given window or else by the upload window; callable from any thread.
#pragma once

#include <string>

class WForm;

class HMessageBox {
public:
    // Nothing is shown when suppressed, or when caption or text is empty.
    static void Message(WForm* owner, const std::string& caption, const std::string& text);

    static void SetSuppressed(bool suppressed);
    // The window that owns a box shown without an owner; null when none.
    static void SetMainWindow(WForm* window);
};

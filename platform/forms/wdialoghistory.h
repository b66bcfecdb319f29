// Qt's file dialogs keep their history (the folders last visited, the places of the side bar) in
// the toolkit's settings file of the user, which the dialog rewrites when it closes with the mode
// the umask gives (0644 as a rule). It names the user's folders, so it is kept to its owner as
// every file of the programs: brought to 0600 before a dialog opens (created so; Qt keeps the mode
// of a file it rewrites) and again once the dialog is gone. A missing settings folder (the user's
// $XDG_CONFIG_HOME, default ~/.config) is made 0700 first, which Qt would make open to others.
#pragma once

#include <string>

class WPrivateDialogHistory {
public:
    WPrivateDialogHistory();
    ~WPrivateDialogHistory();
    WPrivateDialogHistory(const WPrivateDialogHistory&) = delete;
    WPrivateDialogHistory& operator=(const WPrivateDialogHistory&) = delete;

    // The settings file the dialogs write their history into.
    static std::string FilePath();

private:
    std::string path_;
};

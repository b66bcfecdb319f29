// WDirectoryDialog: the folder picker with a title and a starting folder; it returns the chosen
// folder's path. Scripted answers (TestDriver::QueueFileDialogAnswer, first file) and
// RUR_UNATTENDED=1 answer it without a screen, as they do file dialogs.
#pragma once

#include "platform/forms/wobject.h"

#include <string>
#include <utility>

class WForm;

class WDirectoryDialog : public WObject {
public:
    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetInitialDirectory(std::string directory) { initialDirectory_ = std::move(directory); }
    // Shows the picker for the owner; true when a non-empty path was chosen.
    bool Browse(WForm* owner);
    const std::string& GetPath() const { return path_; }

private:
    std::string title_, initialDirectory_, path_;
};

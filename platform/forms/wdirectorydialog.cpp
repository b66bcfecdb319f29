// The folder picker over QFileDialog, with the scripted and unattended answers.
#include "platform/forms/wdirectorydialog.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wdialoghistory.h"
#include "platform/forms/wform.h"

#include <QFileDialog>

#include <cstdio>

bool WDirectoryDialog::Browse(WForm* owner)
{
    // Cleared first, so that after a cancel or an early return GetPath gives an empty path and not
    // the previous choice.
    path_.clear();
    if (!owner)
        return false;
    // Asked before the unattended check, so a scripted answer also counts in an unattended run;
    // one without files acts as a cancel.
    if (auto answer = TestDriver::internal::takeFileDialogAnswer()) {
        if (!answer->files.empty())
            path_ = answer->files.front();
        return !path_.empty();
    }
    if (IsUnattended() || !IsGuiThread()) {
        std::fprintf(stderr, "%s: folder picker cancelled unattended\n", title_.c_str());
        return false;
    }
    QWidget* parent = owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    // Must live across the modal call: its destructor sets the history file's mode again after the
    // dialog has closed.
    const WPrivateDialogHistory history;
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString::fromStdString(title_),
                                                             QString::fromStdString(initialDirectory_));
    path_ = chosen.toStdString();
    return !path_.empty();
}

// File dialogs over QFileDialog, with the scripted and unattended answers.
#include "platform/forms/wfiledialog.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"

#include <QFileDialog>

#include <cstdio>
#include <filesystem>

void WFileDialog::SetFilters(std::vector<std::pair<std::string, std::string>> filters) {
    filters_.clear();
    for (auto& filter : filters) {
        if (filter.first.empty() && filter.second.empty()) break;
        filters_.push_back(std::move(filter));
    }
}

std::string WFileDialog::GetFileName(int index) const {
    return index >= 0 && index < GetFileNameCount() ? files_[static_cast<std::size_t>(index)] : std::string();
}

bool WFileDialog::OpenFile() { return run(false); }
bool WFileDialog::SaveFile() { return run(true); }

std::string WFileDialog::withDefaultExtension(const std::string& file) const {
    if (defaultExtension_.empty() || std::filesystem::path(file).has_extension()) return file;
    return file + "." + defaultExtension_;
}

bool WFileDialog::run(bool save) {
    files_.clear();
    FireEvent(WEvent::Create);
    int startIndex = filterIndex_;
    auto reportType = [this](int index) {
        filterIndex_ = index;
        WFileTypeEventData data;
        data.filterIndex = index;
        FireEvent(WEvent::FileTypeChange, &data);
    };

    TestDriver::internal::recordFileDialog({save, title_, filters_, flags_});
    if (auto answer = TestDriver::internal::takeFileDialogAnswer()) {
        if (answer->filterIndex != startIndex) reportType(answer->filterIndex);
        for (auto& file : answer->files) files_.push_back(withDefaultExtension(file));
        return !files_.empty();
    }
    if (IsUnattended() || !IsGuiThread()) {
        std::fprintf(stderr, "%s: file dialog cancelled unattended\n", title_.c_str());
        return false;
    }

    QWidget* parent = owner_ && owner_->GetWidget() ? owner_->GetWidget()->window() : nullptr;
    QFileDialog dialog(parent, QString::fromStdString(title_), QString::fromStdString(initialDirectory_));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) dialog.setFileMode(QFileDialog::AnyFile);
    else if (flags_ & OFN_ALLOWMULTISELECT) dialog.setFileMode(QFileDialog::ExistingFiles);
    else dialog.setFileMode((flags_ & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!(flags_ & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (flags_ & OFN_NODEREFERENCELINKS) dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    if (!defaultExtension_.empty()) dialog.setDefaultSuffix(QString::fromStdString(defaultExtension_));
    QStringList names;
    for (auto& [description, pattern] : filters_)
        names << QStringLiteral("%1 (%2)").arg(QString::fromStdString(description),
                                               QString::fromStdString(pattern).replace(';', ' '));
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        if (filterIndex_ >= 1 && filterIndex_ <= names.size()) dialog.selectNameFilter(names[filterIndex_ - 1]);
    }
    if (!initialFile_.empty()) dialog.selectFile(QString::fromStdString(initialFile_));
    if (!okText_.empty()) dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(okText_));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& filter) { reportType(static_cast<int>(names.indexOf(filter)) + 1); });
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const QString& file : dialog.selectedFiles()) files_.push_back(withDefaultExtension(file.toStdString()));
    return !files_.empty();
}

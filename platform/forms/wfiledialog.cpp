// File dialogs over QFileDialog, with the scripted and unattended answers.
#include "platform/forms/wfiledialog.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wdialoghistory.h"
#include "platform/forms/wform.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include <cstdio>
#include <filesystem>

namespace {

// The file list's sizes and "date modified" column in the toolkit's language: Qt writes them
// in the system's locale, whatever the program speaks.
class FileListInLanguage : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display text of the two columns is replaced. Other roles and columns, and a source
    // model that is no QFileSystemModel (the cast then gives null), keep what the base class
    // returns.
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kSizeColumn = 1;
        constexpr int kModifiedColumn = 3;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && (index.column() == kSizeColumn || index.column() == kModifiedColumn)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kModifiedColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            // A folder falls through to the base class, which supplies its text.
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Changes A to Z alone, so the bytes of UTF-8 letters stay as they are and the length is kept.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// "CSV files" with "*.csv;*.txt" gives "CSV files (*.csv *.txt)": Qt separates the patterns of a
// name filter by spaces, not semicolons.
std::string FileFilterName(const std::string& description, const std::string& pattern) {
    std::string patterns = pattern;
    for (char& c : patterns)
        if (c == ';') c = ' ';
    const std::string suffix = "(" + patterns + ")";
    // The length is compared first, since the subtraction would wrap round for a description
    // shorter than the suffix.
    if (description.size() >= suffix.size() &&
        lowered(description.substr(description.size() - suffix.size())) == lowered(suffix))
        return description;
    // A description that names other patterns at its end ("Databases (*.db)" over one fixed file
    // name) names the filter's own patterns there instead, so the type is named once.
    const std::size_t open = description.rfind(" (");
    if (open != std::string::npos && description.back() == ')') {
        // Takes the text between the parentheses: for "Databases (*.db)", `open` is 9 and the
        // length 16, so 4 characters from position 11 give "*.db".
        const std::string named = description.substr(open + 2, description.size() - open - 3);
        // Only text with a '*' or '.' counts as patterns; "Text (old)" keeps its parentheses and
        // gets the suffix after them.
        if (named.find_first_of("*.") != std::string::npos && named.find_first_of("()") == std::string::npos)
            return description.substr(0, open) + " " + suffix;
    }
    return description.empty() ? suffix : description + " " + suffix;
}

std::string FileFilterExtension(const std::string& pattern) {
    // Three characters are the least that leave an extension after "*.".
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
    const std::string extension = pattern.substr(2);
    // A second dot refuses the pattern too, so "*.tar.gz" gives an empty text just as
    // "*.csv;*.txt" does.
    if (extension.find_first_of("*?;. ") != std::string::npos) return {};
    return extension;
}

void WFileDialog::SetFilters(std::vector<std::pair<std::string, std::string>> filters) {
    filters_.clear();
    for (auto& filter : filters) {
        // Both texts must be empty to end the list; a pair with only one of them empty is kept.
        if (filter.first.empty() && filter.second.empty()) break;
        filters_.push_back(std::move(filter));
    }
}

std::string WFileDialog::GetFileName(int index) const {
    return index >= 0 && index < GetFileNameCount() ? files_[static_cast<std::size_t>(index)] : std::string();
}

bool WFileDialog::OpenFile() { return run(false); }
bool WFileDialog::SaveFile() { return run(true); }

std::string WFileDialog::defaultExtensionOfFilter() const {
    if (filterIndex_ >= 1 && static_cast<std::size_t>(filterIndex_) <= filters_.size()) {
        // With the default "csv", a chosen filter "*.CSV" gives "CSV", while "*.txt" leaves "csv".
        const std::string written = FileFilterExtension(filters_[static_cast<std::size_t>(filterIndex_ - 1)].second);
        if (lowered(written) == lowered(defaultExtension_)) return written;
    }
    return defaultExtension_;
}

std::string WFileDialog::withDefaultExtension(const std::string& file) const {
    if (defaultExtension_.empty() || std::filesystem::path(file).has_extension()) return file;
    return file + "." + defaultExtensionOfFilter();
}

// Each round calls `choose` afresh, so Create is raised again and the earlier choice is dropped.
bool WFileDialog::run(bool save) {
    for (;;) {
        if (!choose(save)) return false;
        const std::string kept = refusedReplacement();
        if (kept.empty()) return true;
        // Not replaced: the user chooses again, starting at the file that stays.
        initialFile_ = kept;
    }
}

// Asks about the files in their order and stops at the first refusal; the files after it are not
// asked about in that round.
std::string WFileDialog::refusedReplacement() const {
    if (!(flags_ & OFN_OVERWRITEPROMPT) || !replaceQuestion_) return {};
    for (const std::string& file : files_) {
        std::error_code error;
        if (std::filesystem::exists(file, error) && !std::filesystem::is_directory(file, error) &&
            !replaceQuestion_(file))
            return file;
    }
    return {};
}

bool WFileDialog::choose(bool save) {
    files_.clear();
    // Raised before the settings are read, so a handler can still change the title, filters, flags
    // or initial file.
    FireEvent(WEvent::Create);
    int startIndex = filterIndex_;
    auto reportType = [this](int index) {
        // Set before the event, so a handler that asks for the filter index gets the new type.
        filterIndex_ = index;
        WFileTypeEventData data;
        data.filterIndex = index;
        FireEvent(WEvent::FileTypeChange, &data);
    };

    std::vector<std::string> names;
    for (auto& [description, pattern] : filters_) names.push_back(FileFilterName(description, pattern));
    // Recorded ahead of the scripted and unattended exits, so those requests are recorded as well.
    TestDriver::internal::recordFileDialog({save, title_, filters_, flags_, names, initialDirectory_, initialFile_});
    if (auto answer = TestDriver::internal::takeFileDialogAnswer()) {
        // The type is reported before the files are taken, because the extension added to them
        // follows the chosen filter.
        if (answer->filterIndex != startIndex) reportType(answer->filterIndex);
        for (auto& file : answer->files) files_.push_back(withDefaultExtension(file));
        return !files_.empty();
    }
    if (IsUnattended() || !IsGuiThread()) {
        std::fprintf(stderr, "%s: file dialog cancelled unattended\n", title_.c_str());
        return false;
    }

    QWidget* parent = owner_ && owner_->GetWidget() ? owner_->GetWidget()->window() : nullptr;
    const WPrivateDialogHistory history;  // outlives the dialog, which writes it when it goes
    QFileDialog dialog(parent, QString::fromStdString(title_), QString::fromStdString(initialDirectory_));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) dialog.setFileMode(QFileDialog::AnyFile);
    else if (flags_ & OFN_ALLOWMULTISELECT) dialog.setFileMode(QFileDialog::ExistingFiles);
    else dialog.setFileMode((flags_ & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The toolkit asks only when the flag is set and no question is given; with one, `run` asks it
    // after the dialog has closed.
    if (!(flags_ & OFN_OVERWRITEPROMPT) || replaceQuestion_) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (flags_ & OFN_NODEREFERENCELINKS) dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    // The proxy model below works only in Qt's own dialog, not in the system's.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new FileListInLanguage(&dialog));
    // Kept in the order of `filters_`, so a name's position plus one is its filter index.
    QStringList shownNames;
    for (const std::string& name : names) shownNames << QString::fromStdString(name);
    if (!shownNames.isEmpty()) {
        dialog.setNameFilters(shownNames);
        if (filterIndex_ >= 1 && filterIndex_ <= shownNames.size())
            dialog.selectNameFilter(shownNames[filterIndex_ - 1]);
    }
    if (!defaultExtension_.empty()) dialog.setDefaultSuffix(QString::fromStdString(defaultExtensionOfFilter()));
    if (!initialFile_.empty()) dialog.selectFile(QString::fromStdString(initialFile_));
    if (!okText_.empty()) dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(okText_));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& filter) {
                         // The third name has position 2 and reports 3; a name not in the list
                         // gives -1 and reports 0.
                         reportType(static_cast<int>(shownNames.indexOf(filter)) + 1);
                         // Set again after the report, since the spelling of the extension depends
                         // on the filter just chosen.
                         if (!defaultExtension_.empty())
                             dialog.setDefaultSuffix(QString::fromStdString(defaultExtensionOfFilter()));
                     });
    // On cancel `files_` stays empty, but a type picked meanwhile remains in `filterIndex_`.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const QString& file : dialog.selectedFiles()) files_.push_back(withDefaultExtension(file.toStdString()));
    return !files_.empty();
}

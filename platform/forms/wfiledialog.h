// WFileDialog: the open and save dialog with title, filter list (description and pattern
// pairs), flags, initial file and folder, default extension, the chosen names and the chosen
// file type. It raises Create before it opens and FileTypeChange (135) when the user picks
// another type. Scripted answers and RUR_UNATTENDED=1 answer it without a screen (TestDriver).
#pragma once

#include "platform/forms/wobject.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class WForm;

inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_ALLOWMULTISELECT = 0x200;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_EXPLORER = 0x80000;
inline constexpr unsigned OFN_NODEREFERENCELINKS = 0x100000;

// The name a filter shows in the type list: the description, followed by its patterns in
// parentheses unless the description ends with them already ("CSV files (*.csv)"); other
// patterns named at the description's end give way to the filter's own.
std::string FileFilterName(const std::string& description, const std::string& pattern);
// The extension of a filter that names one ("*.csv" gives "csv"); empty for "*.*", "*" or
// several patterns.
std::string FileFilterExtension(const std::string& pattern);

class WFileDialog : public WObject {
public:
    void SetOwner(WForm* owner) { owner_ = owner; }
    WForm* GetOwner() const { return owner_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& GetTitle() const { return title_; }
    // Pairs of description and pattern ("CSV files", "*.csv"); patterns may list several
    // separated by ';'. An empty pair ends the list.
    void SetFilters(std::vector<std::pair<std::string, std::string>> filters);
    void SetFlags(unsigned flags) { flags_ = flags; }
    unsigned GetFlags() const { return flags_; }
    void SetInitialFile(std::string file) { initialFile_ = std::move(file); }
    void SetInitialDirectory(std::string directory) { initialDirectory_ = std::move(directory); }
    // Without a dot ("stc"); appended to a chosen name that has no extension, written as the
    // chosen filter writes it when that names the same extension in another letter case.
    void SetDefaultExtension(std::string extension) { defaultExtension_ = std::move(extension); }
    const std::string& GetDefaultExtension() const { return defaultExtension_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }  // 1-based
    // The text of the button that confirms the choice; empty: the system's.
    void SetOkButtonText(std::string text) { okText_ = std::move(text); }
    // With OFN_OVERWRITEPROMPT, in the open form and the save form alike: a chosen file that
    // exists (anything but a folder) is replaced only when this question, given its path,
    // answers true; otherwise the dialog shows again at that file. It takes the place of the
    // toolkit's own question. Without it the save form asks the toolkit's question and the
    // open form none.
    using ReplaceQuestion = std::function<bool(const std::string& path)>;
    void SetReplaceQuestion(ReplaceQuestion ask) { replaceQuestion_ = std::move(ask); }

    bool OpenFile();  // true when files were chosen
    bool SaveFile();

    int GetFileNameCount() const { return static_cast<int>(files_.size()); }
    std::string GetFileName(int index = 0) const;
    int GetFilterIndex() const { return filterIndex_; }

private:
    bool run(bool save);
    bool choose(bool save);
    // The first chosen file that would be replaced and whose replacement the question refused;
    // empty when every one may be written.
    std::string refusedReplacement() const;
    std::string withDefaultExtension(const std::string& file) const;
    // The default extension as the chosen filter writes it.
    std::string defaultExtensionOfFilter() const;

    WForm* owner_ = nullptr;
    std::string title_, initialFile_, initialDirectory_, defaultExtension_, okText_;
    std::vector<std::pair<std::string, std::string>> filters_;
    unsigned flags_ = 0;
    int filterIndex_ = 1;
    std::vector<std::string> files_;
    ReplaceQuestion replaceQuestion_;
};

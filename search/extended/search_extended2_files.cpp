// The saved searches of the extended search dialog: save the whole search as a ".stc" file,
// load one in its place, or add one as a single further condition. The file dialogs start in
// the folder of the file used last.
#include "search/extended/search_extended2.h"

#include "base/core/contact_services.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "search/terms/search_term_complex.h"

#include <filesystem>
#include <optional>

namespace {

constexpr unsigned kSaveFlags = 0x88806;  // explorer, no read-only return, path must exist, hide read-only, ask to overwrite
constexpr unsigned kOpenFlags = 0x81804;  // explorer, file and path must exist, hide read-only
constexpr const char* kRecentFile = "RecentSearchTermCollectionFile";

}  // namespace

bool SearchExtended2::btn_searchext2_save_Click(WObject*, WEventData*)
{
    // The file would keep a condition without its refused date, and a search added from it would
    // run without it: nothing is saved, before a name is asked for.
    terms_.GetSQL();
    if (RefusesDate(extsearch::RefusedAction::Save))
        return true;
    RunFileDialog(FileAction::Save);
    return true;
}

bool SearchExtended2::btn_searchext2_load_Click(WObject*, WEventData*)
{
    RunFileDialog(FileAction::Load);
    return true;
}

bool SearchExtended2::btn_searchext2_add_Click(WObject*, WEventData*)
{
    RunFileDialog(FileAction::Add);
    return true;
}

void SearchExtended2::RunFileDialog(FileAction action)
{
    const bool save = action == FileAction::Save;
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText(save ? "searchext2_savediaglog"
                                   : action == FileAction::Load ? "searchext2_loaddiaglog" : "searchext2_load2diaglog"));
    dialog.SetOkButtonText(GetUiText(save ? "searchext2_save" : "searchext2_open"));
    dialog.SetFilters({{GetUiText("searchext2_filetype"), "*.stc"}});
    dialog.SetFlags(save ? kSaveFlags : kOpenFlags);
    dialog.DefaultExtension = "stc";

    std::optional<win::RegistryKey> key;
    if (!services_.GetSettingsKey().empty())
        key.emplace(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // The folder of the file used last while it exists, else the program's folder of files.
    std::string folder;
    if (key)
        if (auto recent = key->text(kRecentFile))
            folder = std::filesystem::path(*recent).parent_path().string();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        folder = (std::filesystem::path(services_.GetProgramDirectory()) / win::kFilesDir).parent_path().string();
    dialog.SetInitialDirectory(folder);

    std::string path;
    for (;;) {
        if (!(save ? dialog.SaveFile() : dialog.OpenFile()) || dialog.GetFileNameCount() < 1)
            return;
        path = dialog.GetFileName(0);
        if (!save)
            break;
        // x, x.txt and x.STC are all saved as x.stc. The dialog asked about the name chosen;
        // when another file is written, the question is asked for that one, and No chooses again.
        std::filesystem::path file(path);
        if (file.extension() == ".stc")
            break;
        file.replace_extension(".stc");
        path = file.string();
        std::error_code error;
        if (!std::filesystem::exists(file, error) ||
            HMessageBox::Ask(this, MB_ICONWARNING | MB_YESNO, GetText(),
                             win::formatMessage(GetUiText("searchext2_overwrite"), {path})) == IDYES)
            break;
        dialog.SetInitialFile(path);
    }
    if (key && services_.IsRegistryWritable())
        key->setText(kRecentFile, path);

    switch (action) {
    case FileAction::Save:
        // The collection reports its own errors.
        terms_.Save(path);
        break;
    case FileAction::Load:
        terms_.Load(path);
        break;
    case FileAction::Add: {
        auto complex = std::make_unique<SearchTermComplex>();
        if (complex->LoadFromFile(path, this))
            terms_.AddTerm(std::move(complex));
        else
            Box("searchext2_failloadcomplex");
        break;
    }
    }
}

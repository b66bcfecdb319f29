// The language, view and settings commands of the main window: the language switch (applied at
// once and stored as "Language"), the choice between global and personal settings, the font
// size of pages and window, the follow-up list at program start, and the column and sorting
// dialogs of the three result grids.
#include "app/contact.h"

#include "app/contact_command_rules.h"
#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/report_form.h"
#include "platform/forms/wfont.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wprogramfont.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"
#include "records/person/person_form.h"
#include "search/grid_sorting.h"
#include "search/search_columns.h"
#include "search/search_form.h"

namespace {

// These values are Windows primary language identifiers. They are passed to
// WLanguageID::FromPrimary and are also written unchanged to the registry as "Language", so other
// numbers here would change what a stored setting means.
constexpr int kEnglish = 9;
constexpr int kGerman = 7;
// runGridDialog takes a text with this start as a missing statement, just like an empty one.
constexpr const char* kMissingTextPrefix = "???: ";

std::string hiveName(win::Hive hive)
{
    return hive == win::Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The font text of `font` with another point size; a window without a font of its own gets the
// window's design face.
std::string fontTextWithSize(const WFont& font, int pointSize)
{
    const WFontDescription& description = font.GetDescription();
    // The parts are joined by dots in the order size, face, style. A bold Arial with size 10 gives
    // "10.Arial.Bold", and an invalid font with size 10 gives "10.MS Sans Serif". The style words
    // are left out for an invalid font, whose description is not used.
    std::string text = std::to_string(pointSize) + "." +
                       (font.IsValid() && !description.face.empty() ? description.face : std::string("MS Sans Serif"));
    if (font.IsValid() && description.bold)
        text += ".Bold";
    if (font.IsValid() && description.italic)
        text += ".Italic";
    return text;
}

// Runs one grid dialog over the owner with the grid's statement, name and language.
template <class Dialog>
void runChooser(WForm* owner, ContactServices& services, const std::string& sql, const std::string& gridName,
                int language, bool writable)
{
    // The dialog is a local object that ends with this call, so its four settings are handed over
    // before Create opens it.
    Dialog dialog(services);
    dialog.SetSQL(sql);
    dialog.SetGridName(gridName);
    dialog.SetLanguage(language);
    dialog.SetRegistryWritable(writable);
    dialog.Create(owner);
}

}  // namespace

void Contact::menu_eng_ViewLangEng_Click()
{
    if (!MayLeaveRecord())
        return;  // the pages show their texts anew: an edit that cannot be stored is asked about first
    // The language is switched before it is stored. If the registry refuses the value, this
    // session still runs in English and just the stored choice is lacking.
    ApplyLanguage(WLanguageID::FromPrimary(kEnglish, 1));
    saveLanguage(kEnglish, "Contact::menu_eng_ViewLangEng_Click");
}

void Contact::menu_eng_ViewLangGer_Click()
{
    if (!MayLeaveRecord())
        return;
    ApplyLanguage(WLanguageID::FromPrimary(kGerman, 1));
    saveLanguage(kGerman, "Contact::menu_eng_ViewLangGer_Click");
}

// Stores the number alone; the callers have already switched the language. It creates the product
// key when that is absent and tells the user of a failure in a message box. The parameter function
// is the caller's name for the log lines.
void Contact::saveLanguage(int primaryLanguage, const char* function)
{
    const std::string caption = GetUiText("contact_caption");
    const win::RegistryKey product(registryRoot_, productKey_);
    const std::string keyName = hiveName(registryRoot_) + "\\" + productKey_;
    if (!product.exists()) {
        WriteDebugLog(std::string(function) + " - no registry folder, creating new folder", debuglog::kImportant);
        // The test of registryWritable_ comes first, so no key is created when writing is not
        // allowed. Both cases end in the same message, which names the full key.
        if (!registryWritable_ || product.create() != win::RegStatus::Ok) {
            WriteDebugLog(std::string(function) + " - cannot create registry folder " + keyName, debuglog::kError);
            HMessageBox::Error(this, caption, win::formatMessage(GetUiText("contact_language_nokey"), {keyName}));
            return;
        }
    }
    // A registry that may not be written and a failed write both fall through to the error below.
    // An existing key therefore does not bypass registryWritable_.
    if (registryWritable_ && product.setNumber("Language", static_cast<std::uint32_t>(primaryLanguage)) == win::RegStatus::Ok) {
        WriteDebugLog(std::string(function) + " - language set as the default", debuglog::kTrace);
        return;
    }
    WriteDebugLog(std::string(function) + " - error writing Language to registry, cannot save setting", debuglog::kError);
    HMessageBox::Error(this, caption, win::formatMessage(GetUiText("contact_language_novalue"), {"Language"}));
}

// The personal choice needs a login but no administrator right, unlike its global counterpart.
void Contact::menu_eng_ViewGeneralPersonal_Click()
{
    if (!IsLoggedIn())
        return;
    saveSettingsChoice(false);
}

void Contact::menu_eng_ViewGeneralGlobal_Click()
{
    // Global settings are the administrator's choice, whoever calls.
    if (!IsLoggedIn() || !CheckUserRight(apprights::RIGHT_ADMIN)) {
        WriteDebugLog("Contact::menu_eng_ViewGeneralGlobal_Click - refused, administrator right missing",
                      debuglog::kImportant);
        return;
    }
    saveSettingsChoice(true);
}

// Shared by both commands, which have checked login and rights beforehand; this method checks
// neither. The choice is stored as the text "1" for global or "0" for personal, not as a number as
// the language is.
void Contact::saveSettingsChoice(bool global)
{
    const std::string function =
        global ? "Contact::menu_eng_ViewGeneralGlobal_Click" : "Contact::menu_eng_ViewGeneralPersonal_Click";
    const std::string caption = GetUiText("contact_caption");
    const win::RegistryKey product(registryRoot_, productKey_);
    const std::string keyName = hiveName(registryRoot_) + "\\" + productKey_;
    if (!product.exists()) {
        WriteDebugLog(function + " - no registry folder, creating new folder", debuglog::kImportant);
        if (!registryWritable_ || product.create() != win::RegStatus::Ok) {
            WriteDebugLog(function + " - cannot create registry folder " + keyName, debuglog::kError);
            HMessageBox::Error(this, caption, win::formatMessage(GetUiText("contact_settings_nokey"), {keyName}));
            return;
        }
    }
    if (registryWritable_ && product.setText("UseGlobalSettings", global ? "1" : "0") == win::RegStatus::Ok) {
        WriteDebugLog(function + (global ? " - using global settings" : " - using personal settings"), debuglog::kTrace);
        HMessageBox::Message(this, caption, GetUiText(global ? "contact_useglobal" : "contact_usepersonal"));
    } else {
        WriteDebugLog(function + " - error writing to registry, cannot save setting", debuglog::kError);
        HMessageBox::Message(this, caption,
                             win::formatMessage(GetUiText("contact_settings_novalue"), {"UseGlobalSettings"}));
    }
    // The two choices exclude each other, so both marks are set together: with global true, the
    // personal item loses its mark and the global item gets it.
    setCheckedInBothMenus(MenuCommand::UsePersonalSettings, !global);
    setCheckedInBothMenus(MenuCommand::UseGlobalSettings, global);
}

// Gives the font text for one page. Until a size has been chosen, pageFontSize_ is empty and
// fontSize_ counts: with 8 the result is "8.MS Sans Serif", whatever the page's own font. After
// eng_ViewGeneralFontLarge_Click the page keeps its face and style and takes just the new size.
std::string Contact::pageFontText(const WFont& own) const
{
    const int size = pageFontSize_.value_or(fontSize_);
    return pageFontKeepsFace_ ? fontTextWithSize(own, size) : std::to_string(size) + ".MS Sans Serif";
}

// Applies the size to the created pages, the window and the program font, then stores it if save
// is set. A false result means that the size was not stored; it is in effect on screen all the
// same.
bool Contact::eng_ViewGeneralFontLarge_Click(int pointSize, bool save)
{
    // Both fields must be set before the loop, because pageFontText reads them to build the text
    // of each page.
    pageFontSize_ = pointSize;
    pageFontKeepsFace_ = true;
    for (int i = 0; i < kContactPageCount; ++i) {
        if (WModelessDialog* page = CreatedPageForm(i); page && page->IsCreated())
            page->SetFont(pageFontText(page->GetFont()));
    }
    if (WTabControl* tabs = GetTabControl())
        tabs->Invalidate();
    // The text is built from the window's current font, so repeated size changes keep its face,
    // bold and italic.
    SetFont(fontTextWithSize(GetFont(), pointSize));
    Invalidate();
    fontSize_ = pointSize;
    SetProgramFontSize(pointSize);
    // With save false the size is shown without touching the registry, and this counts as success.
    if (!save)
        return true;

    const win::RegistryKey settings(registryRoot_, settingsKey_);
    // The conditions are tested from left to right: the key is looked up only if writing is
    // allowed, and created only if it does not exist yet.
    if (!registryWritable_ || (!settings.exists() && settings.create() != win::RegStatus::Ok)) {
        WriteDebugLog("Contact::eng_ViewGeneralFontLarge_Click - could not open registry folder: " + settingsKey_,
                      debuglog::kError);
        return false;
    }
    if (settings.setText("FontSize", win::formatMessage("%1!d!", {pointSize})) != win::RegStatus::Ok) {
        WriteDebugLog("Contact::eng_ViewGeneralFontLarge_Click - could not write the font size to registry",
                      debuglog::kError);
        return false;
    }
    WriteDebugLog("Contact::eng_ViewGeneralFontLarge_Click - writing font size to registry", debuglog::kTrace);
    return true;
}

void Contact::toggleShowNextAction()
{
    if (!IsLoggedIn())
        return;
    const WMenu* menu = GetMenu();
    // The mark on the menu item is the current state that gets toggled. Without a menu or item the
    // setting counts as off, so the command then switches it on.
    const WMenuItem* item = menu ? menu->FindItem(MenuId(MenuCommand::ShowFollowUpAtStart)) : nullptr;
    const bool wasOn = item && item->GetChecked();
    const std::string caption = GetUiText("contact_caption");
    // Switching off needs a clear Yes; No, Cancel or closing the box leave everything as it was.
    // Switching on does not ask, because wasOn ends the test first.
    if (wasOn &&
        HMessageBox::Ask(this, MB_YESNOCANCEL | MB_ICONQUESTION, caption, GetUiText("contact_shownextaction_dis")) != IDYES)
        return;
    // A personal settings key that has never been written is made here, as the font size does.
    const win::RegistryKey settings(registryRoot_, settingsKey_);
    if (!registryWritable_ || (!settings.exists() && settings.create() != win::RegStatus::Ok) ||
        settings.setText("ShowNextAction", wasOn ? "0" : "1") != win::RegStatus::Ok) {
        WriteDebugLog("Contact::menu_eng_ViewGeneralNextAction_Click - could not write ShowNextAction to registry: " +
                          settingsKey_,
                      debuglog::kError);
        return;
    }
    // The marks change only after the value has been stored, since the next toggle reads its state
    // from them.
    setCheckedInBothMenus(MenuCommand::ShowFollowUpAtStart, !wasOn);
    if (!wasOn)
        HMessageBox::Ask(this, MB_OK | MB_ICONINFORMATION, caption, GetUiText("contact_shownextaction_ena"));
}

// Opens the column or sorting dialog of the grid that belongs to the command, then refreshes that
// grid's page. A command without an entry in the table is ignored.
void Contact::runGridDialog(MenuCommand command)
{
    const contactmenu::GridCommand* grid = contactmenu::FindGridCommand(command);
    if (!grid)
        return;
    const std::string sql = GetUiText(grid->sqlTag);
    // The person and history grids bring their statements with their pages.
    if (sql.empty() || sql.starts_with(kMissingTextPrefix)) {
        WriteDebugLog(win::formatMessage("Contact::MenuItem_Click - no statement \"%1\" for the grid %2, its dialog cannot open",
                                         {grid->sqlTag, grid->gridName}),
                      debuglog::kWarning);
        return;
    }
    const int language = language_.GetPrimaryLanguage();
    // One table entry serves two commands. Its columnsCommand opens the column dialog and the
    // other command the sorting dialog. The clause noRowClause is simply appended, so the
    // statement text must end where that clause can follow.
    if (command == grid->columnsCommand)
        runChooser<SearchColumns>(this, *this, sql + grid->noRowClause, grid->gridName, language, registryWritable_);
    else
        runChooser<GridSorting>(this, *this, sql + grid->noRowClause, grid->gridName, language, registryWritable_);

    // The refresh runs whenever the dialog has returned; its outcome is not asked for here.
    switch (grid->grid) {
    case contactmenu::Grid::Search:
        // The cast gives null if the page does not exist or is of another type, and then there is
        // nothing to refresh.
        if (auto* page = dynamic_cast<SearchForm*>(CreatedContactPage(PAGE_SEARCH)))
            page->UpdateGridKeepingResult();
        break;
    // The record pages show their lists again in the new layout, as after their own choosers.
    case contactmenu::Grid::Person:
        if (auto* page = dynamic_cast<PersonForm*>(CreatedContactPage(PAGE_PERSON))) {
            // The grid takes its new layout first, and Reload then fills it again.
            page->UpdateGrid();
            page->Reload();
        }
        break;
    case contactmenu::Grid::Report:
        if (auto* page = dynamic_cast<ReportForm*>(CreatedContactPage(PAGE_REPORT))) {
            page->UpdateGrid();
            page->Reload();
        }
        break;
    }
}

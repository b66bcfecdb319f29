// EmailForm: the e-mail page on tab 4 of the main window. It lists the archived mails of the
// current address (loaded on a thread of its own), shows the selected mail with its sender and
// recipient lists resolved to persons and its attachment files, and deletes and prints mails.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "email/email_page_hooks.h"
#include "email/page/core/mail_list_loader.h"
#include "email/page/core/person_lookup.h"
#include "platform/data/wquery.h"
#include "platform/forms/wform.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WGrid;
class WLabel;
class WListBox;
class WListView;
class WPictureButton;
class WPopupMenu;
class WTextBox;
class WTimer;

// The query id that makes the page read its header-field ids again.
inline constexpr int QID_EMAIL_HEADERFIELD = 45;

// The generated layer: dialog resource "ID_EmailForm" with its controls, queries, the popup
// menu of the attachment list and the timer of the company label.
class __EmailForm_Base : public WModelessDialog {
public:
    __EmailForm_Base();
    ~__EmailForm_Base() override;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    bool DestroyChildren(WObject* source, WEventData* data);
    bool DefaultClose(WObject* source, WEventData* data);

    virtual bool EmailForm_Create(WObject* source, WEventData* data);
    virtual void EmailForm_Destroy();
    virtual bool EmailForm_User(WObject* source, WEventData* data);
    virtual bool EmailForm_Command(WObject* source, WEventData* data);
    virtual bool EmailForm_Key(WObject* source, WEventData* data);
    virtual bool grid_email_Click(WObject* source, WEventData* data);
    virtual bool grid_email_Select(WObject* source, WEventData* data);
    virtual bool lb_email_Select(WObject* source, WEventData* data);
    virtual bool lb_email_DoubleClick(WObject* source, WEventData* data);
    virtual bool lb_email_RightButton(WObject* source, WEventData* data);
    virtual bool btn_email_delete_Click(WObject* source, WEventData* data);
    virtual bool btn_email_print_Click(WObject* source, WEventData* data);
    virtual bool lv_attachments_DoubleClick(WObject* source, WEventData* data);
    virtual bool lv_attachments_Key(WObject* source, WEventData* data);
    virtual bool attachments_open_Click(WObject* source, WEventData* data);
    virtual bool attachments_copy_Click(WObject* source, WEventData* data);
    virtual bool attachments_delete_Click(WObject* source, WEventData* data);
    virtual bool timer_company_Timer(WObject* source, WEventData* data);

    WLabel* lbl_email_company = nullptr;
    WLabel* lbl_email_company_value = nullptr;
    WGrid* grid_email = nullptr;
    WLabel* lbl_email_emailcount = nullptr;
    WLabel* lbl_email_emailadr = nullptr;
    WLabel* lbl_email_subject = nullptr;
    WTextBox* tb_email_subject = nullptr;
    WTextBox* tb_email_textascii = nullptr;
    WLabel* lbl_email_from = nullptr;
    WLabel* lbl_email_to = nullptr;
    WLabel* lbl_email_cc = nullptr;
    WListBox* lb_email_from = nullptr;
    WListBox* lb_email_to = nullptr;
    WListBox* lb_email_cc = nullptr;
    WPictureButton* btn_email_delete = nullptr;
    WPictureButton* btn_email_print = nullptr;
    WListView* lv_attachments = nullptr;

    WQuery query_email_company;
    WQuery query_email_mainperson;
    WQuery query_email_headerfield;
    WQuery query_email_contactnames;
    WQuery query_email_completeaddr;
    WQuery query_email_text;

    std::unique_ptr<WPopupMenu> menu_attachments;
    std::unique_ptr<WTimer> timer_company;

private:
    void CreateControlTable();
    void RegisterEvents(bool on);
    std::vector<std::pair<WObject*, int>> eventTokens_;
};

class EmailForm : public __EmailForm_Base, public ContactPage {
public:
    explicit EmailForm(ContactServices& services);
    ~EmailForm() override;

    bool Create(WWindow* owner);
    void SetHooks(EmailPageHooks hooks) { hooks_ = std::move(hooks); }

    // ---- page protocol ----
    void GotSelected() override;
    void ShowNoRecord() override;
    void ResubmitQuery(int queryId) override;
    void UpdateLanguageText(int primaryLanguage) override { UpdateGrid(primaryLanguage); }
    void UpdateGrid(int primaryLanguage);
    bool ClearEmailList();
    // The count label's text once a load has ended: "1 E-Mail", "3 E-Mails" in the language's words.
    static std::string CountText(std::size_t count);
    bool CheckPriviledges(int operation, bool showMessage);
    bool ShowEmailList();
    void Refresh();
    // Stops a running load; with wait the thread is joined.
    void TerminateLoadEmails(bool wait);

    int GetLanguage() const { return language_; }
    int GetSortCode() const { return sortCode_; }
    bool IsLoading() const;
    // Whether the persons behind the shown mail's addresses are still being looked up.
    bool IsResolving() const { return resolving_; }
    // The id of the mail in the grid's current row; 0 when none.
    std::uint32_t CurrentMailId() const;
    std::uint32_t HeaderFieldId(int index) const { return headerIds_[static_cast<std::size_t>(index)]; }

protected:
    bool EmailForm_Create(WObject* source, WEventData* data) override;
    void EmailForm_Destroy() override;
    bool EmailForm_User(WObject* source, WEventData* data) override;
    bool EmailForm_Command(WObject* source, WEventData* data) override;
    bool EmailForm_Key(WObject* source, WEventData* data) override;
    bool grid_email_Click(WObject* source, WEventData* data) override;
    bool grid_email_Select(WObject* source, WEventData* data) override;
    bool lb_email_Select(WObject* source, WEventData* data) override;
    bool lb_email_DoubleClick(WObject* source, WEventData* data) override;
    bool lb_email_RightButton(WObject* source, WEventData* data) override;
    bool btn_email_delete_Click(WObject* source, WEventData* data) override;
    bool btn_email_print_Click(WObject* source, WEventData* data) override;
    bool lv_attachments_DoubleClick(WObject* source, WEventData* data) override;
    bool lv_attachments_Key(WObject* source, WEventData* data) override;
    bool attachments_open_Click(WObject* source, WEventData* data) override;
    bool attachments_copy_Click(WObject* source, WEventData* data) override;
    bool attachments_delete_Click(WObject* source, WEventData* data) override;
    bool timer_company_Timer(WObject* source, WEventData* data) override;

private:
    struct LoadEvent {
        unsigned generation = 0;
        unsigned sequence = 0;  // of progress events; an older one than the newest posted is skipped
        std::intptr_t value = 0;
    };
    struct PersonsEvent {
        unsigned generation = 0;  // of the lookup; a result for a display cleared since is dropped
        std::shared_ptr<emailpage::PersonLookupResult> result;
    };

    bool ReadHeaderFieldIds();
    void StartLoad(std::uint32_t reselectId);
    void EmptyLists();
    void ShowCountText();
    // The grid's rows and the line under it follow the page's list: every change of the list
    // (a load, a deleted mail, an emptied page) is shown through here.
    void ShowRows();
    // Empties the text, the address lists and the selection label; with toFirstRow the grid's
    // current row moves to its first row unnoticed (the grid is about to be refilled).
    void ClearMailDisplay(bool toFirstRow = true);
    void AppendNewRows();
    std::string CellText(int row, int column) const;
    void FillAddressLists(const emailpage::EmailSortable& mail);
    // Starts the lookup of the persons behind the shown mail's addresses; its result comes
    // back as UE_EMAIL_PERSONS.
    void StartResolve(std::uint32_t mailId);
    void PersonsFound(const PersonsEvent& event);
    bool SelectionLabel(WListBox* list);
    bool JumpToAddress(WListBox* list);
    void OpenReferencesWizard(WListBox* list);
    int ListIndex(WObject* list) const;
    void FillAttachments(std::uint32_t mailId);
    std::string SelectedAttachment() const;
    void OpenSelectedAttachment();
    void OpenAttachment(const std::string& path);
    void DeleteMail();
    void PrintMail();
    bool ExportPrintData(const std::string& templatePath, ProgressWindow* progress);
    void PostMessageBox(const std::string& captionTag, const std::string& textTag);
    void ShowMessage(const std::string& caption, const std::string& text);
    void WriteLog(const std::string& text, int level);
    std::string AttachmentFolder() const;
    bool CurrentMail(emailpage::EmailSortable& mail) const;

    ContactServices& services_;
    EmailPageHooks hooks_;
    emailpage::MailListLoader loader_;
    emailpage::PersonLookup persons_;
    std::shared_ptr<emailpage::LoadResult> result_;
    std::vector<emailpage::EmailSortable> shown_;  // the rows the grid shows, in its order
    std::size_t taken_ = 0;                        // rows of the load's result moved into shown_
    std::atomic<unsigned> progressPosted_{0};
    std::vector<std::vector<emailpage::AddressEntry>> entries_{3};
    unsigned generation_ = 0;
    unsigned lookupGeneration_ = 0;
    bool resolving_ = false;
    std::uint32_t reselectId_ = 0;
    int language_ = 9;
    // What the count label says, so that a language switch says it again: the text of a
    // loading phase, or (tag empty) the number of mails listed once the load has ended.
    std::string countTag_;
    bool countShown_ = false;
    int sortCode_ = emailpage::kDefaultSortCode;
    int shownAddress_ = 0;
    bool updating_ = false;
    bool showingList_ = false;
    bool enterDown_ = false;
    std::array<std::uint32_t, 3> headerIds_{};
    std::array<std::string, 4> columnTitles_;
    std::string dateFormat_;
};

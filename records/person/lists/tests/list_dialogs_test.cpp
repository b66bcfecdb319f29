// The list editors offscreen: button states for the administrator and for other users, adding,
// renaming and deleting through the buttons with the selection that follows, the branch number
// and letter-title boxes, the protected group, the ranks' boxes, the countries selected by their
// id with the default-country box; and pictures of three editors in German and English.
#include "records/person/lists/address_country_code.h"
#include "records/person/lists/detail_dialog.h"
#include "records/person/lists/person_rang.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "records/person/lists/core/tests/lists_test_support.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <filesystem>

using liststest::ListsTest;

namespace {

// Drives the list editors through their controls and compares the result with the test database. A
// test inserts rows, builds a dialog and hands runDialog a script, which runs while the modal
// dialog is up and types, clicks and checks. When the script is through, the dialog is ended,
// Create returns, and queries after it confirm what the buttons wrote. The services, the texts and
// the database access are taken from the ListsTest fixture.
class ListDialogs : public ListsTest {
protected:
    void SetUp() override
    {
        // The application must exist before a dialog is built. The driver is reset because tests
        // expect exactly one recorded message box, which holds only if nothing is left over from
        // the test before.
        EnsureGuiApplication();
        TestDriver::Reset();
        ListsTest::SetUp();
    }

    // The script is queued before Create, because Create returns only once EndDialog was called.
    // It runs inside this call, so the captured references are still valid. The cast is static, so
    // Dialog must be the dialog's own type or a base of it: DetailDialog4 is run as DetailDialog1.
    template <class Dialog>
    void runDialog(Dialog& dialog, std::function<void(Dialog*)> script)
    {
        TestDriver::QueueDialogScript([&](WDialog* shown) {
            script(static_cast<Dialog*>(shown));
            shown->EndDialog(0);
        });
        dialog.Create(nullptr);
        // A dialog registers itself as a popup when created and unregisters when destroyed, as
        // PersonRang does; a count other than 0 means the two did not balance.
        EXPECT_EQ(services->popups, 0);
    }

    static std::vector<std::string> lines(WListBox* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetItemText(i));
        return out;
    }

    void screenshot(WDialog* dialog, const std::string& file)
    {
        // Pending events are handled first, so that the picture shows the dialog laid out and
        // painted.
        QCoreApplication::processEvents();
        const std::string folder = std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
        std::filesystem::create_directories(folder);
        const QPixmap picture = dialog->GetWidget()->grab();
        // A failed ASSERT leaves only this helper; the calling test goes on with its next picture.
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QString::fromStdString(folder + file)));
        // Every control lies inside the dialog.
        const WRect client = dialog->GetClientRect();
        for (WControl* control : dialog->GetControls()) {
            const WRect r = control->GetRect();
            // A control may touch the edge but not cross it. In the resource of the rank dialog,
            // for example, the buttons end at 184 + 59 = 243 of a width of 250.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width && r.y + r.height <= client.height)
                << control->GetName() << " in " << file;
        }
    }
};

}  // namespace

TEST_F(ListDialogs, TheAdministratorAddsRenamesAndDeletesThroughTheButtons)
{
    ASSERT_EQ(run("insert into AREA values (4, 'North'), (5, 'South');"), "");
    DetailDialog1 dialog(*services, "area");
    runDialog<DetailDialog1>(dialog, [&](DetailDialog1* d) {
        EXPECT_EQ(d->GetText(), texts["lbset_area_caption"]);
        EXPECT_EQ(d->lbl_lbset_intention->GetText(), texts["lbset_area_intention"]);
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"North", "South"}));
        // With nothing chosen before, the first entry is selected and shown in the box. Add and
        // Modify are off as long as the box equals the stored entry.
        EXPECT_EQ(d->lb_lbset->GetSelected(), 0);
        EXPECT_EQ(d->tb_lbset->GetText(), "North");
        EXPECT_FALSE(d->btn_lbset_add->IsEnabled());
        EXPECT_FALSE(d->btn_lbset_modify->IsEnabled());
        EXPECT_TRUE(d->btn_lbset_delete->IsEnabled());

        // The blanks around the name are not stored, as the line "East" shows. East sorts to
        // position 0 and is selected there, while North moves to 1.
        TestDriver::SetText(d->tb_lbset, " East ");
        EXPECT_TRUE(d->btn_lbset_add->IsEnabled());
        TestDriver::Click(d->btn_lbset_add);
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"East", "North", "South"}));
        EXPECT_EQ(d->lb_lbset->GetSelected(), 0);
        EXPECT_FALSE(d->btn_lbset_add->IsEnabled());

        // A duplicate is refused with its message; a rename keeps the entry selected.
        TestDriver::SetText(d->tb_lbset, "south");
        // "south" differs from the stored South only in case, and that is enough for a refusal.
        TestDriver::Click(d->btn_lbset_add);
        ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, texts["lbset_exists"]);
        // Index 2 is South in the order East, North, South. Southwest still sorts last, so the
        // selection is expected at 2 again.
        d->lb_lbset->PickEntry(2);
        TestDriver::SetText(d->tb_lbset, "Southwest");
        TestDriver::Click(d->btn_lbset_modify);
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"East", "North", "Southwest"}));
        EXPECT_EQ(d->lb_lbset->GetSelected(), 2);

        // Delete asks first; No keeps the entry, Yes deletes it and selects the first.
        TestDriver::QueueMessageBoxAnswer(IDNO);
        TestDriver::Click(d->btn_lbset_delete);
        EXPECT_EQ(d->lb_lbset->GetCount(), 3);
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(d->btn_lbset_delete);
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"East", "North"}));
        EXPECT_EQ(d->lb_lbset->GetSelected(), 0);
    });
    // The condition leaves out a row with an id of 0 or less that the table holds from the start
    // and the dialog does not list.
    EXPECT_EQ(rows("select AREANAME from AREA where AREAID > 0 order by 1"),
              (std::vector<std::string>{"East", "North"}));
}

TEST_F(ListDialogs, OtherUsersSeeTheListWithEveryCommandDisabled)
{
    ASSERT_EQ(run("insert into AREA values (4, 'North');"), "");
    // Cleared before the dialog opens, so that its first button states are already those of a user
    // without the right.
    services->administrator = false;
    DetailDialog1 dialog(*services, "area");
    runDialog<DetailDialog1>(dialog, [&](DetailDialog1* d) {
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"North"}));
        // For the administrator this typing would enable Add and Modify.
        TestDriver::SetText(d->tb_lbset, "West");
        for (WControl* button : {d->btn_lbset_add, d->btn_lbset_modify, d->btn_lbset_delete})
            EXPECT_FALSE(button->IsEnabled()) << button->GetName();
        // A click that reaches the handler all the same is refused at the write.
        d->btn_lbset_add_Click(nullptr, nullptr);
        ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, texts["lbset_norights"]);
    });
    // The two rows are North and the one the table held beforehand, so West was not written.
    EXPECT_EQ(value("select count(*) from AREA"), "2");
}

TEST_F(ListDialogs, BranchNumbersTitlesAndTheAdministratorsGroupHaveTheirOwnBoxes)
{
    // The address refers to branch 5, which makes it visible whether a new branch number reaches
    // the records that use it.
    ASSERT_EQ(run("insert into BRANCHE values (5, 'Building'); insert into ADDRESS (ADDRESSID, BRANCHID) values (1, 5);"),
              "");
    DetailDialog4 branches(*services);
    runDialog<DetailDialog1>(branches, [&](DetailDialog1* d) {
        EXPECT_EQ(d->tb_lbset_no->GetText(), "5");
        // 12000 is over the limit and comes back as 9999. The number is also the id of the entry,
        // so SelectedId changes along with it.
        TestDriver::SetText(d->tb_lbset_no, "12000");
        TestDriver::Click(d->btn_lbset_modify);
        EXPECT_EQ(d->tb_lbset_no->GetText(), "9999");
        EXPECT_EQ(d->SelectedId(), 9999);
    });
    // The reference went from 5 to 9999 together with the branch; otherwise the address would name
    // a branch that no longer exists.
    EXPECT_EQ(value("select BRANCHID from ADDRESS where ADDRESSID = 1"), "9999");

    DetailDialogTitle titles(*services);
    runDialog<DetailDialog1>(titles, [&](DetailDialog1* d) {
        EXPECT_EQ(d->lbl_lbset_salutletter->GetText(), texts["lbset_title_letter"]);
        TestDriver::SetText(d->tb_lbset, "Dr.");
        // The button copies the title into the letter box, and Add is available afterwards.
        TestDriver::Click(d->btn_lbset_copy);
        EXPECT_EQ(d->tb_lbset_salutletter->GetText(), "Dr.");
        EXPECT_TRUE(d->btn_lbset_add->IsEnabled());
        // The letter box cuts its text at 32 characters, so 40 typed ones leave 32, and the same
        // 32 are shown after the entry was added.
        TestDriver::SetText(d->tb_lbset_salutletter, std::string(40, 'x'));
        EXPECT_EQ(d->tb_lbset_salutletter->GetText().size(), 32u);
        TestDriver::Click(d->btn_lbset_add);
        EXPECT_EQ(d->tb_lbset_salutletter->GetText(), std::string(32, 'x'));
    });

    DetailDialog5 groups(*services);
    runDialog<DetailDialog1>(groups, [&](DetailDialog1* d) {
        // The item data is the group's id. The checks below only make sense when group 1 is the
        // selected one, hence the ASSERT.
        ASSERT_EQ(d->lb_lbset->GetItemData(d->lb_lbset->GetSelected()), 1);
        TestDriver::Click(d->btn_lbset_delete);  // no question, only the refusal
        ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, texts["lbset_groups_nodelete"]);
    });
    EXPECT_EQ(value("select GROUPNAME from KONTAKTGROUP where GROUPID = 1"), "Administratoren");
}

TEST_F(ListDialogs, RanksShowValueAndTextOfTheSelectedLine)
{
    // Chief is inserted first but listed last, because the values are ordered as numbers: 2 comes
    // before 10, while as text "10" would come before "2".
    ASSERT_EQ(run("insert into RANG values (3, 10, 'Chief'), (4, 2, 'Staff');"), "");
    PersonRang dialog(*services);
    runDialog<PersonRang>(dialog, [&](PersonRang* d) {
        // The value is padded to seven characters, so the texts line up: "2" gets six blanks and
        // "10" gets five.
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"2      Staff", "10     Chief"}));
        // Enabled without any typing, since the dialog turns all three commands on after its first
        // fill; picking a line turns Add off again.
        EXPECT_TRUE(d->btn_lbset_add->IsEnabled());
        d->lb_lbset->PickEntry(1);
        EXPECT_EQ(d->tb_lbset->GetText(), "10");
        EXPECT_EQ(d->tb_lbset_description->GetText(), "Chief");
        EXPECT_FALSE(d->btn_lbset_add->IsEnabled());
        // With value 1 Chief moves from the second line to the first, and SelectedId still gives
        // 3: the selection follows the id, not the position.
        TestDriver::SetText(d->tb_lbset, "1");
        TestDriver::Click(d->btn_lbset_modify);
        EXPECT_EQ(lines(d->lb_lbset), (std::vector<std::string>{"1      Chief", "2      Staff"}));
        EXPECT_EQ(d->SelectedId(), 3);
        // The text holds no number, so Modify puts 0 into the box and writes nothing; the value
        // read after the dialog is still 1.
        TestDriver::SetText(d->tb_lbset, "none");
        TestDriver::Click(d->btn_lbset_modify);
        EXPECT_EQ(d->tb_lbset->GetText(), "0");
    });
    EXPECT_EQ(value("select RANGVALUE from RANG where RANGID = 3"), "1");
}

TEST_F(ListDialogs, CountriesAreSelectedByTheirIdAndTheDefaultFollowsTheBox)
{
    // The code takes five characters of a line. GBR-X fills them all, so no blank separates it
    // from the name, while "A" is followed by four.
    ASSERT_EQ(run("insert into COUNTRYCODE values (7, 'GBR-X', 'Great Britain');"), "");
    AddressCountryCode dialog(*services);
    runDialog<AddressCountryCode>(dialog, [&](AddressCountryCode* d) {
        EXPECT_EQ(lines(d->lb_lbset),
                  (std::vector<std::string>{"A    Österreich", "CH   Schweiz", "D    Deutschland", "GBR-XGreat Britain"}));
        d->lb_lbset->PickEntry(3);
        EXPECT_EQ(d->tb_lbset_country_code->GetText(), "GBR-X");
        EXPECT_EQ(d->tb_lbset_country_name->GetText(), "Great Britain");
        // The code is stored in capitals, as the query after the dialog shows. GB still sorts
        // behind D, so D keeps index 2.
        TestDriver::SetText(d->tb_lbset_country_code, "gb");
        TestDriver::Click(d->btn_lbset_modify);
        EXPECT_EQ(d->lb_lbset->GetItemText(2), "D    Deutschland");

        // Ticking the box makes the selected country the default; a new ticked one replaces it.
        d->lb_lbset->PickEntry(1);
        TestDriver::Click(d->ch_lbset_ccode_default);
        // The default is held as the country's id, here 3 for Switzerland, and not as its code.
        EXPECT_EQ(d->DefaultCopy(), "3");
        TestDriver::SetText(d->tb_lbset_country_code, "f");
        TestDriver::SetText(d->tb_lbset_country_name, "France");
        TestDriver::Click(d->btn_lbset_add);
        EXPECT_EQ(d->lb_lbset->GetSelected(), 1);  // the entry at the previous place
        // The box shows the stored default: no longer on Switzerland, on France.
        EXPECT_FALSE(d->ch_lbset_ccode_default->GetChecked());
        // Looked up by its text, as the position of the new line depends on the sorting.
        d->lb_lbset->PickEntry(d->lb_lbset->FindText("F    France"));
        EXPECT_TRUE(d->ch_lbset_ccode_default->GetChecked());
    });
    EXPECT_EQ(value("select CODE || '|' || COUNTRY from COUNTRYCODE where CCODEID = 7"), "GB|Great Britain");
    // The id was given out when France was added, so it is read from the table before it is
    // compared with the registry value.
    const std::string france = value("select CCODEID from COUNTRYCODE where CODE = 'F'");
    EXPECT_EQ(win::RegistryKey(services->GetRegistryRoot(), services->GetSettingsKey()).text("DefaultCountryCode"),
              france);
}

TEST_F(ListDialogs, PicturesInGermanAndEnglish)
{
    ASSERT_EQ(run("insert into AREA values (4, 'Nord'), (5, 'Süd'); insert into RANG values (3, 10, 'Geschäftsführer');"),
              "");
    for (const bool german : {true, false}) {
        // Replaced before the dialogs of this round are built, because they fetch their captions
        // and labels while they are created.
        texts = liststest::builtMessages(german);
        const std::string language = german ? "de" : "en";
        DetailDialog1 area(*services, "area");
        runDialog<DetailDialog1>(area, [&](DetailDialog1* d) { screenshot(d, "lists_detaildialog1_" + language + ".png"); });
        DetailDialogTitle title(*services);
        runDialog<DetailDialog1>(title, [&](DetailDialog1* d) { screenshot(d, "lists_detaildialogtitle_" + language + ".png"); });
        PersonRang rang(*services);
        runDialog<PersonRang>(rang, [&](PersonRang* d) { screenshot(d, "lists_personrang_" + language + ".png"); });
        AddressCountryCode countries(*services);
        runDialog<AddressCountryCode>(countries,
                                      [&](AddressCountryCode* d) { screenshot(d, "lists_countrycode_" + language + ".png"); });
    }
}

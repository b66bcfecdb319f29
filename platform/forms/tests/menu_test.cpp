// Menu bars from menu tables: items found by id, check and enable states, run-time items, the
// swap of two bars with the same command ids, and how a chosen command reaches the form.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/wmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The first argument of an entry is its depth, and an entry goes into the nearest popup above it
// that is one level up. Synchronize (1018, level 2) therefore lands in the File popup although it
// follows a separator of level 4. Both languages give the same ids in the same order; only the
// texts and the check marks of 1049 and 1050 differ, and the tests that swap bars depend on that.
std::vector<WMenuEntry> menuTable(bool german) {
    auto t = [german](const char* de, const char* en) { return std::string(german ? de : en); };
    return {
        WMenuEntry::Popup(1, t("&Datei", "&File")),
        WMenuEntry::Item(2, 1001, t("A&bmelden", "Logo&ff")),
        WMenuEntry::Separator(2),
        WMenuEntry::Popup(2, t("&Drucken", "&Print")),
        WMenuEntry::Item(3, 1011, t("&Tagesberichte", "Daily Reports")),
        WMenuEntry::Popup(3, t("&Formulardruck", "&Form Printing")),
        WMenuEntry::Separator(4),
        WMenuEntry::Item(2, 1018, t("&Synchronisieren", "&Synchronize"), WMenuState::Disabled),
        WMenuEntry::Popup(1, t("&Anzeige", "&View")),
        WMenuEntry::Item(2, 1049, t("&Englisch", "&English"), german ? 0 : WMenuState::Checked),
        WMenuEntry::Item(2, 1050, t("&Deutsch", "&German"), german ? WMenuState::Checked : 0),
    };
}

using FormsMenu = FormsTest;

TEST_F(FormsMenu, TableBuildsNestedPopupsWithTheirStates) {
    WMenu menu;
    ASSERT_TRUE(menu.Create(menuTable(true)));
    EXPECT_EQ(menu.GetItemCount(), 2);
    WMenuItem* file = menu.GetItem(0);
    ASSERT_TRUE(file->IsPopup());
    EXPECT_EQ(file->GetText(), "&Datei");
    // Only direct children count: 1001, the separator, the print popup and 1018. The entries of
    // levels 3 and 4 belong to the popups below.
    EXPECT_EQ(file->GetItemCount(), 4);
    EXPECT_TRUE(file->GetItem(1)->IsSeparator());
    EXPECT_FALSE(menu.FindItem(1018)->IsEnabled());
    EXPECT_TRUE(menu.FindItem(1050)->GetChecked());
    EXPECT_FALSE(menu.FindItem(1049)->GetChecked());
    // An unknown id gives null, so the lookups that are dereferenced without a check must use ids
    // from the table.
    EXPECT_EQ(menu.FindItem(9999), nullptr);

    // The placeholder of the form-printing popup goes, and items come at run time.
    WMenuItem* forms = file->GetItem(2)->GetItem(1);
    // Item 2 of File is the print popup and its item 1 the form-printing popup, whose one child is
    // the separator of level 4.
    ASSERT_TRUE(forms->IsPopup());
    EXPECT_TRUE(forms->RemoveItem(0));
    EXPECT_EQ(forms->GetItemCount(), 0);
    // The entries say level 1 although this popup sits at level 3: the popup that takes the item
    // decides the place. Both go in at index 0, so 1201 ends up first and pushes 1200 to index 1.
    forms->InsertItem(0, WMenuEntry::Item(1, 1200, "Offer"));
    forms->InsertItem(0, WMenuEntry::Item(1, 1201, "Letter"));
    EXPECT_EQ(forms->GetItem(0)->GetId(), 1201);
    // The search from the bar goes down through nested popups and also finds items inserted after
    // Create.
    EXPECT_EQ(menu.FindItem(1200)->GetText(), "Offer");
    // Two items are left here, so index 5 is out of range and the call reports false.
    EXPECT_FALSE(forms->RemoveItem(5));

    WMenu broken;
    // A level 2 entry with no level 1 popup before it makes Create fail, and the bar stays empty.
    EXPECT_FALSE(broken.Create({WMenuEntry::Item(2, 1, "deeper than its popup")}));
    EXPECT_EQ(broken.GetItemCount(), 0);
}

// Whether an action is checkable comes from its state in the table: Checked and Checkable both
// make it so, while Disabled or no state leaves a plain command.
TEST_F(FormsMenu, OnlyItemsThatCanBeCheckedShowACheckBox) {
    WMenu menu;
    ASSERT_TRUE(menu.Create({
        WMenuEntry::Popup(1, "&File"),
        WMenuEntry::Item(2, 1, "Logo&ff"),
        WMenuEntry::Item(2, 2, "&Import", WMenuState::Disabled),
        WMenuEntry::Item(2, 3, "&English", WMenuState::Checked),
        WMenuEntry::Item(2, 4, "&German", WMenuState::Checkable),
        WMenuEntry::Item(2, 5, "&Large Font"),
    }));
    struct Case {
        int id;
        bool checkable;
        bool checked;
    };
    // Item 3 is given only Checked and must be checkable as well; item 4 is given only Checkable
    // and must start unchecked.
    for (const Case& c : {Case{1, false, false}, Case{2, false, false}, Case{3, true, true}, Case{4, true, false},
                          Case{5, false, false}}) {
        QAction* action = menu.FindItem(c.id)->GetAction();
        EXPECT_EQ(action->isCheckable(), c.checkable) << c.id;
        EXPECT_EQ(action->isChecked(), c.checked) << c.id;
    }
    // A command the program checks becomes a check item, and stays one when unchecked.
    menu.FindItem(5)->SetChecked(true);
    EXPECT_TRUE(menu.FindItem(5)->GetAction()->isCheckable());
    EXPECT_TRUE(menu.FindItem(5)->GetChecked());
    menu.FindItem(5)->SetChecked(false);
    EXPECT_TRUE(menu.FindItem(5)->GetAction()->isCheckable());
    EXPECT_FALSE(menu.FindItem(5)->GetChecked());
    // Checking item 5 must not turn its neighbours into check items.
    EXPECT_FALSE(menu.FindItem(1)->GetAction()->isCheckable());
}

TEST_F(FormsMenu, SwappedBarsKeepCommandIdsAndTheirOwnCheckMarks) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WMenu german, english;
    ASSERT_TRUE(german.Create(menuTable(true)));
    ASSERT_TRUE(english.Create(menuTable(false)));
    // SetMenu hands back the bar it replaces, which is null for the first one.
    EXPECT_EQ(form.SetMenu(&german), nullptr);
    // Measured with a bar already in place, so the later comparison is between two bars and not
    // between a bar and none.
    int clientHeight = form.GetClientRect().height;

    std::vector<int> commands;
    form.AddEventHandler(WEvent::Command, &form, [&](WObject*, WObject*, WEventData* d) {
        commands.push_back(static_cast<WCommandEventData*>(d)->id);
        return true;
    });
    // Each bar holds its own check marks, so the program sets both. The German bar started with
    // 1050 checked and is turned round here; the English one already has this state.
    german.FindItem(1049)->SetChecked(true);
    english.FindItem(1049)->SetChecked(true);
    german.FindItem(1050)->SetChecked(false);
    english.FindItem(1050)->SetChecked(false);
    EXPECT_TRUE(TestDriver::ChooseMenuCommand(&form, 1001));

    EXPECT_EQ(form.SetMenu(&english), &german);
    EXPECT_EQ(form.GetMenu(), &english);
    // isVisibleTo tells whether the bar would show if the form did, so the check does not need the
    // form on the screen.
    EXPECT_TRUE(english.GetMenuBar()->isVisibleTo(form.GetWidget()));
    EXPECT_FALSE(german.GetMenuBar()->isVisibleTo(form.GetWidget()));
    EXPECT_EQ(form.GetClientRect().height, clientHeight);
    EXPECT_TRUE(TestDriver::ChooseMenuCommand(&form, 1001));
    EXPECT_FALSE(TestDriver::ChooseMenuCommand(&form, 1018));  // disabled: not chosen
    // One 1001 comes from each bar; the disabled 1018 adds nothing.
    EXPECT_EQ(commands, (std::vector<int>{1001, 1001}));
    for (WMenu* bar : {&german, &english}) {
        EXPECT_TRUE(bar->FindItem(1049)->GetChecked());
        EXPECT_FALSE(bar->FindItem(1050)->GetChecked());
    }
    EXPECT_EQ(english.FindItem(1001)->GetText(), "Logo&ff");
    // Choosing a command does not toggle its check mark; the program sets it.
    EXPECT_TRUE(TestDriver::ChooseMenuCommand(&form, 1049));
    // Qt toggles a checkable action when it is triggered, which would clear this mark. The handler
    // above only records ids, so the mark must survive without its help.
    EXPECT_TRUE(english.FindItem(1049)->GetChecked());
}

TEST_F(FormsMenu, ItemHandlerTakesTheCommandBeforeTheForm) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WMenu menu;
    ASSERT_TRUE(menu.Create(menuTable(false)));
    form.SetMenu(&menu);
    std::vector<std::string> log;
    // The item's handler captures this by reference, so changing it between two choices changes
    // the handler's answer without registering a new one.
    bool itemTakes = true;
    // The item hears Click and the form hears Command, but both get the command id in the same
    // kind of event data. The return value decides whether the form is asked: true ends the
    // command at the item, false passes it on.
    menu.FindItem(1011)->AddEventHandler(WEvent::Click, &form, [&](WObject*, WObject*, WEventData* d) {
        log.push_back("item " + std::to_string(static_cast<WCommandEventData*>(d)->id));
        return itemTakes;
    });
    form.AddEventHandler(WEvent::Command, &form, [&](WObject*, WObject*, WEventData* d) {
        log.push_back("form " + std::to_string(static_cast<WCommandEventData*>(d)->id));
        return true;
    });
    TestDriver::ChooseMenuCommand(&form, 1011);
    itemTakes = false;
    TestDriver::ChooseMenuCommand(&form, 1011);
    EXPECT_TRUE(form.ExecuteCommand(11000, 1));  // an accelerator without a menu item
    // The first choice stops at the item, the second goes through the item to the form, and 11000
    // has no item and reaches the form directly.
    EXPECT_EQ(log, (std::vector<std::string>{"item 1011", "item 1011", "form 1011", "form 11000"}));
}

TEST_F(FormsMenu, OpeningAPopupRaisesItsInitEventAndTheFormsMenuInit) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WMenu menu;
    ASSERT_TRUE(menu.Create(menuTable(false)));
    form.SetMenu(&menu);
    std::vector<std::string> log;
    WMenuItem* file = menu.GetItem(0);
    // The handler enables 1018, which the table disables, so the state seen once the popup is open
    // shows that the handler ran. It returns false, and the form's MenuInit handler still follows.
    file->AddEventHandler(WEvent::PopupMenuInit, &form, [&](WObject*, WObject*, WEventData*) {
        log.push_back("file");
        menu.FindItem(1018)->Enable(true);  // as the File popup's handler does
        return false;
    });
    form.AddEventHandler(WEvent::MenuInit, &form, [&](WObject*, WObject*, WEventData*) {
        log.push_back("form");
        return false;
    });
    QMenu* popup = file->GetAction()->menu();
    ASSERT_NE(popup, nullptr);
    // popup() returns at once, unlike exec(), and no events are processed before the log is
    // checked. Both handlers must therefore have run inside this call, the popup's before the
    // form's.
    popup->popup(QPoint(0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"file", "form"}));
    EXPECT_TRUE(menu.FindItem(1018)->IsEnabled());
    // popup() leaves the menu open, so it is closed before the bar and the form go out of scope.
    popup->hide();
}

}  // namespace

// The pictures the pages name are shipped: on an installation with the built images folder,
// every picture button of the search, address, person, history and e-mail pages shows the
// picture file its page names, and that file is in images/; buttons of one page whose pictures
// look alike do the same thing (the three dial buttons, the two mail buttons of a person), and
// each says what it does by its text or its tip in the page's language. The
// file-type pictures of attachments and the pictures of the window and its menu are shipped too,
// and each page tab shows a picture of its own.
// With an address shown, a picture of each page in German and English is written to
// build/screenshots/ for a person to look at.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/program_pictures.h"
#include "history/core/attachment_files.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "search/search_form.h"

#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

using testsupport::ContactTest;

// Buttons of one page that do the same thing with another field's value.
const std::set<std::set<std::string>> kSameCommand = {
    {"btn_address_phone1", "btn_address_phone2", "btn_address_mobile"},
    {"btn_person_phone1", "btn_person_phone2", "btn_person_mobile"},
    {"btn_person_email", "btn_person_email2"},
};

class ButtonPicturesTest : public ContactTest, public ::testing::WithParamInterface<int> {};

TEST_P(ButtonPicturesTest, EveryPictureAPageNamesIsShippedAndTellsItsButtonsApart)
{
    const int language = GetParam();
    const std::string suffix = language == 7 ? "_de" : "_en";
    execute("insert into address (addressid, userid, groupid, companyname, street, zip_street, city, www) "
            "values (1, 1, 1, 'Alpha GmbH', 'Amselweg 1', '10115', 'Berlin', 'www.alpha.de');"
            "insert into person (personid, addressid, defaultperson, firstname, surname, phone1, phone2, mobile, "
            "email) values (11, 1, 1, 'Anna', 'Adler', '030 1235', '030 1236', '0170 1237', 'anna@alpha.de')");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setNumber("Language", language);
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    formstest::saveScreenshot(contact_.get(), "buttons_search" + suffix);
    TestDriver::SetText(search->tb_search_city, "Berlin");
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    ASSERT_TRUE(search->MoveFirst());
    const std::string images = program_ + "images/";
    int buttons = 0;
    for (const int page : {PAGE_SEARCH, PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        SCOPED_TRACE("page " + std::to_string(page));
        WForm* form = contact_->GetPageForm(page);
        ASSERT_NE(form, nullptr);
        contact_->GetTabControl()->SetSelected(page);
        ProcessPendingEvents();
        if (page != PAGE_SEARCH)
            formstest::saveScreenshot(contact_.get(), "buttons_page" + std::to_string(page) + suffix);
        std::map<std::string, std::set<std::string>> buttonsOfPicture;  // picture content -> buttons
        std::map<std::string, std::set<std::string>> filesOfPicture;    // picture content -> file names
        for (WControl* control : form->GetControls()) {
            if (!dynamic_cast<WPictureButton*>(control))
                continue;
            const std::string name = control->GetName();
            const std::string file = control->GetWidget()->property("pictureFile").toString().toStdString();
            ASSERT_FALSE(file.empty()) << name << " names no picture";
            ++buttons;
            EXPECT_EQ(file.rfind(images, 0), 0u) << name << ": " << file;
            ASSERT_TRUE(std::filesystem::exists(file)) << name << ": " << file << " is not shipped";
            EXPECT_FALSE(static_cast<QPushButton*>(control->GetWidget())->icon().isNull()) << name;
            // A picture alone does not say what the button does: its text or its tip does.
            const std::string says = control->GetText().empty() ? control->GetToolTip() : control->GetText();
            EXPECT_FALSE(says.empty() || says.starts_with("???")) << name << " says nothing of what it does";
            const std::string content = testsupport::readFile(file);
            buttonsOfPicture[content].insert(name);
            filesOfPicture[content].insert(std::filesystem::path(file).filename().string());
        }
        for (const auto& [content, names] : buttonsOfPicture) {
            if (names.size() < 2)
                continue;
            std::string list;
            for (const std::string& name : names)
                list += name + " ";
            EXPECT_TRUE(kSameCommand.contains(names)) << "buttons with different commands share a picture: " << list;
            EXPECT_EQ(filesOfPicture[content].size(), 1u) << "one picture under two names: " << list;
        }
    }
    EXPECT_GT(buttons, 35);

    for (const char* attachment : {"brief.doc", "liste.xls", "notiz.txt", "foto.jpg", "archiv.zip"}) {
        const std::string picture = ButtonPicturePath(historycore::FileTypePicture(attachment));
        EXPECT_TRUE(std::filesystem::exists(picture)) << attachment << ": " << picture;
    }
    for (const char* file : {"rur.rorov.png", "menu_logoff.png", "menu_exit.png", "logo.png"})
        EXPECT_TRUE(std::filesystem::exists(images + file)) << file;
    EXPECT_FALSE(contact_->GetWidget()->windowIcon().isNull());
}

// Each of the five tabs shows its own 16 x 16 picture, the shipped file its name gives.
TEST_F(ContactTest, EachPageTabShowsItsOwnShippedPicture)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    auto* tabs = qobject_cast<QTabWidget*>(contact_->GetTabControl()->GetWidget());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), kContactPageCount);
    std::set<std::string> pictures;
    for (int i = 0; i < kContactPageCount; ++i) {
        const std::string file = program_ + "images/" + kContactTabPictures[static_cast<std::size_t>(i)] + ".png";
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(file)) << "not shipped";
        // Both as the screen draws them: premultiplied, so that the transparent pixels compare.
        const QImage shipped =
            QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shipped.size(), QSize(16, 16));
        const QIcon icon = tabs->tabIcon(i);
        ASSERT_FALSE(icon.isNull()) << "tab " << i << " shows no picture";
        const QImage shown = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shown.size(), shipped.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != shipped.pixel(x, y);
        EXPECT_EQ(differing, 0) << "tab " << i << " shows another picture";
        pictures.insert(testsupport::readFile(file));
    }
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(kContactPageCount)) << "two tabs share a picture";
}

INSTANTIATE_TEST_SUITE_P(Languages, ButtonPicturesTest, ::testing::Values(7, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 7 ? "German" : "English");
                         });

}  // namespace

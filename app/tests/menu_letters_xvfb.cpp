// The key letters of the main window's menu bar, in a real window on an X server, in German and
// English: every line of every menu has a letter, no two lines of one menu share one, and each
// menu opens with the keys alone, Alt and the letter of its title, then the letter of each popup
// on the way to it. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using testsupport::kActivationBoundMs;
using testsupport::XvfbKeysTest;

namespace {

// The letter a line's caption marks with "&", in lower case; none when it marks none ("&&" is
// an ampersand as written).
std::optional<QChar> keyLetter(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toLower();
        ++i;
    }
    return std::nullopt;
}

// The captions of a menu's path as a file name: letters and digits kept, the rest "_".
std::string fileName(const std::string& path)
{
    std::string name;
    for (const QChar c : QString::fromStdString(path))
        name += c.unicode() < 0x80 && c.isLetterOrNumber() ? static_cast<char>(c.unicode()) : '_';
    return name;
}

// A menu with the lines that lead to it from the menu bar (the first is the bar's).
struct MenuPath {
    std::string name;  // the captions on the way, joined by " > "
    std::vector<QAction*> lines;
};

void collectMenus(const QList<QAction*>& actions, MenuPath path, std::vector<MenuPath>& menus)
{
    for (QAction* action : actions) {
        if (!action->menu())
            continue;
        MenuPath deeper = path;
        deeper.name += (deeper.name.empty() ? "" : " > ") + action->text().toStdString();
        deeper.lines.push_back(action);
        menus.push_back(deeper);
        collectMenus(action->menu()->actions(), deeper, menus);
    }
}

class MenuLettersTest : public XvfbKeysTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        XvfbKeysTest::SetUp();
        const win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, product.path()), win::RegStatus::Ok);
        product.setNumber("Language", static_cast<std::uint32_t>(GetParam()));
    }

    std::string language() const { return GetParam() == 7 ? "de" : "en"; }

    // Closes every open menu with Escape, as a user leaves them.
    static void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
            ProcessPendingEvents();
        }
        if (QWidget* window = testsupport::keyWindow())
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        ProcessPendingEvents();
    }

    // Presses the line's letter (with Alt on the menu bar) in the window that has the keys;
    // true once the line's menu is the open one.
    static bool openByLetter(QAction* line, bool onMenuBar)
    {
        const std::optional<QChar> letter = keyLetter(line->text());
        if (!letter || letter->unicode() > 0x7F)
            return false;
        QWidget* window = testsupport::keyWindow();
        if (!window)
            return false;
        QTest::keyClick(window->windowHandle(), static_cast<char>(letter->unicode()),
                        onMenuBar ? Qt::AltModifier : Qt::NoModifier);
        ProcessPendingEvents();
        QMenu* menu = line->menu();
        return QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu && menu->isVisible(); },
                               kActivationBoundMs);
    }

    // The whole screen, with the menus open on it, saved under `name`.
    void savePicture(const std::string& name)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        screen->grabWindow(0).save(
            QString::fromStdString(testsupport::screenshotFolder() + name + "_" + language() + ".png"));
    }
};

TEST_P(MenuLettersTest, EveryLineHasALetterOfItsOwnAndEveryMenuOpensByItsLetters)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QMenuBar* bar = contact_->GetMenu()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible() && bar->window() == contact_->GetWidget()) << "the menu bar the window shows";
    std::vector<MenuPath> menus;
    collectMenus(bar->actions(), {}, menus);
    ASSERT_GT(menus.size(), 20u);

    // The lines of the bar and of each menu, each with its letter.
    std::vector<std::pair<std::string, QList<QAction*>>> groups = {{"the menu bar", bar->actions()}};
    for (const MenuPath& menu : menus)
        groups.emplace_back(menu.name, menu.lines.back()->menu()->actions());
    for (const auto& [name, lines] : groups) {
        std::map<QChar, std::vector<std::string>> byLetter;
        for (QAction* line : lines) {
            if (line->isSeparator() || !line->isVisible())
                continue;
            const std::optional<QChar> letter = keyLetter(line->text());
            EXPECT_TRUE(letter.has_value()) << name << ": " << line->text().toStdString() << " has no letter";
            if (letter)
                byLetter[*letter].push_back(line->text().toStdString());
        }
        for (const auto& [letter, captions] : byLetter)
            EXPECT_EQ(captions.size(), 1u) << name << ": " << testing::PrintToString(captions) << " share "
                                           << QString(letter).toStdString();
    }

    // Each menu with lines opens by the keys alone.
    for (const MenuPath& menu : menus) {
        if (menu.lines.back()->menu()->actions().isEmpty())
            continue;  // a popup with nothing in it does not open
        SCOPED_TRACE(menu.name);
        closeMenus();
        for (std::size_t i = 0; i < menu.lines.size(); ++i)
            ASSERT_TRUE(openByLetter(menu.lines[i], i == 0))
                << "the letter of " << menu.lines[i]->text().toStdString() << " did not open it";
        ASSERT_NO_FATAL_FAILURE(savePicture("menu_" + fileName(menu.name)));
    }
    closeMenus();
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuLettersTest, ::testing::Values(7, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 7 ? "German" : "English");
                         });

}  // namespace

// The commands that open a progress window (the prints of a page's button and of the menu's
// print popup, chosen with the mouse or with the keys) while a text typed into a box of the page,
// not left, cannot be stored because its journal file cannot be written: in real windows on an X
// server, the message boxes shown for real and counted as the windows they are when they appear,
// the progress windows counted as they show; also the follow-up window's own print, of its
// button and of the button's menu, over a text typed into the window's action box. The
// command's click or key leaves the box; its
// refusal is told by the question about the text (try again, discard, stay) before anything of
// the command begins, never from inside a progress window being made or open over it, where the
// box could not be answered. Staying keeps the text and the command does not run; discarding
// drops the text and the print runs to its report. A signal that ends the program while the
// question is up ends it with the text stored once the journal takes it again. The database is
// read back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/print_road_support.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/wclosesignals.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/testdriver.h"
#include "app/close_signals.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;

namespace {

enum class Road { Button, MenuByMouse, MenuByKeys, FollowUpButton, FollowUpMenuByMouse };

bool inFollowUpWindow(Road road)
{
    return road == Road::FollowUpButton || road == Road::FollowUpMenuByMouse;
}

// A command that opens a progress window: the page (or the follow-up window) and its box a text
// is typed into, the value stored for the box, and the way the command is chosen: a button of the
// page or window, a template of the print popup (its German or English name) chosen in the menu,
// or a line of the follow-up window's print button's own menu.
struct ProgressCommand {
    const char* name;
    int page;
    const char* box;
    const char* column;  // select of the value stored for the box's column
    const char* stored;
    Road road;
    const char* button;                  // Road::Button and the follow-up roads
    std::vector<const char*> templates;  // the menu roads: templates, or lines of the button's menu
};

constexpr const char* kReportText = "select reporttext from report where reportid = 5";
constexpr const char* kCustomerNo = "select customerno from address where addressid = 1";
constexpr const char* kActionText = "select actiontext from nextactions where actionid = 1";

const ProgressCommand kCommands[] = {
    {"history page, its print button", PAGE_REPORT, "tb_report_info", kReportText, "Anruf A", Road::Button,
     "btn_report_print", {}},
    {"address page, File > Print > Address by the mouse", PAGE_ADDRESS, "tb_address_customerno", kCustomerNo, "K-100",
     Road::MenuByMouse, nullptr, {"Adresse", "Address"}},
    {"address page, File > Print > Phone list by the mouse", PAGE_ADDRESS, "tb_address_customerno", kCustomerNo,
     "K-100", Road::MenuByMouse, nullptr, {"Telefonliste", "PhoneList"}},
    {"history page, File > Print > Address by the keys", PAGE_REPORT, "tb_report_info", kReportText, "Anruf A",
     Road::MenuByKeys, nullptr, {"Adresse", "Address"}},
    {"follow-up window, its print button", PAGE_ADDRESS, "tb_nextaction_actiontext", kActionText, "anrufen",
     Road::FollowUpButton, "btn_nextaction_print", {}},
    {"follow-up window, its print button's menu by the mouse", PAGE_ADDRESS, "tb_nextaction_actiontext", kActionText,
     "anrufen", Road::FollowUpMenuByMouse, "btn_nextaction_print", {"Nach Datum sortiert drucken", "sort by date"}},
};

// The windows as they show, in their order: boxes and progress windows. A box shown while a
// progress window has been started (HMessageBox's system-modal mode is on from its start) is
// marked; with `uncover`, every progress window is then hidden, so that the box it may cover can
// still be answered and the test goes on to report it.
class ShownWindows : public QObject {
public:
    struct Shown {
        bool progress = false;  // a progress window, else a box
        std::string text;
        bool duringProgress = false;
    };

    explicit ShownWindows(bool uncover = true) : uncover_(uncover) { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    const std::vector<Shown>& All() const { return shown_; }
    int Progresses() const
    {
        int count = 0;
        for (const Shown& window : shown_)
            count += window.progress ? 1 : 0;
        return count;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (widget->objectName() == QStringLiteral("ProgressCancelForm")) {
            shown_.push_back({true, {}, true});
        } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            const bool during = HMessageBox::IsSystemModal();
            shown_.push_back({false, box->text().toStdString(), during});
            if (during && uncover_)
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->objectName() == QStringLiteral("ProgressCancelForm"))
                        window->hide();
        }
        return false;
    }

private:
    bool uncover_;
    std::vector<Shown> shown_;
};

// The letter the caption gives its line (the one after "&").
std::optional<char> keyLetter(const QString& caption)
{
    const qsizetype at = caption.indexOf('&');
    if (at < 0 || at + 1 >= caption.size() || caption[at + 1].unicode() > 0x7F)
        return std::nullopt;
    return static_cast<char>(caption[at + 1].toLower().unicode());
}

class ProgressCommandsTest : public JournalRefusalXvfbTest {
protected:
    // The installation ships rur.writer beside the program, which prints the reports.
    void layOutProgramFolder() override
    {
        JournalRefusalXvfbTest::layOutProgramFolder();
        std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "rur.writer", program_ + "rur.writer");
    }

    // Waits for the popup to be the open one, shown.
    static QMenu* openedPopup(QMenu* popup)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [popup] { return QApplication::activePopupWidget() == popup && popup->isVisible(); },
            testsupport::kXvfbBoundMs));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popup, testsupport::kXvfbBoundMs));
        return popup;
    }

    // The command chosen as a person does: the button pressed, what the press set off handled,
    // then released; or the template's line reached through the menu bar and the print popup
    // with the mouse, or with Alt and the lines' letters; or in the follow-up window `window`,
    // its button, or the line of the menu its right click opens.
    void choose(const ProgressCommand& c, WForm* window = nullptr)
    {
        if (c.road == Road::FollowUpMenuByMouse) {
            // Through the window, as the window system hands the click over: its press opens the menu.
            QWidget* button = window->FindControl(c.button)->GetWidget();
            QTest::mouseClick(window->GetWidget()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              button->mapTo(window->GetWidget(), button->rect().center()));
            ProcessPendingEvents();
            QMenu* menu = openPopup();
            ASSERT_NE(menu, nullptr);
            QAction* line = nullptr;
            for (QAction* action : menu->actions())
                for (const char* name : c.templates)
                    if (action->text().remove('&') == QString::fromUtf8(name))
                        line = action;
            clickItem(menu, line);
            return;
        }
        if (c.road == Road::Button || c.road == Road::FollowUpButton) {
            QWidget* widget =
                (window ? window->FindControl(c.button) : control(c.page, c.button))->GetWidget();
            QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
            ProcessPendingEvents();
            QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
            ProcessPendingEvents();
            return;
        }
        const printroad::PrintLines lines = printroad::printLines(*contact_, c.templates);
        ASSERT_NE(lines.item, nullptr) << "no such template in the print popup";
        QAction* printLine = lines.print->GetAction();
        if (c.road == Road::MenuByMouse) {
            QMenuBar* bar = contact_->GetMenu()->GetMenuBar();
            click(bar, bar->actionGeometry(lines.file->GetAction()).center());
            QMenu* file = openedPopup(lines.file->GetAction()->menu());
            click(file, file->actionGeometry(printLine).center());
            QMenu* print = openedPopup(printLine->menu());
            clickItem(print, lines.item->GetAction());
            return;
        }
        const auto letter = [](QAction* line) {
            const std::optional<char> found = keyLetter(line->text());
            EXPECT_TRUE(found.has_value()) << line->text().toStdString();
            return found.value_or('?');
        };
        QTest::keyClick(testsupport::keyWindow()->windowHandle(), letter(lines.file->GetAction()), Qt::AltModifier);
        ProcessPendingEvents();
        QMenu* file = openedPopup(lines.file->GetAction()->menu());
        QTest::keyClick(file->windowHandle(), letter(printLine));
        ProcessPendingEvents();
        QMenu* print = openedPopup(printLine->menu());
        QTest::keyClick(print->windowHandle(), letter(lines.item->GetAction()));
        ProcessPendingEvents();
    }

    // Runs `body` with the command's box as the test starts from (beginOn), and the follow-up
    // window for its roads, open from the menu and closed afterwards, else null.
    void withBoxOf(const ProgressCommand& c, const std::function<void(WControl*, WForm*)>& body)
    {
        WControl* box = beginOn(c);
        if (!inFollowUpWindow(c.road)) {
            ASSERT_NE(box, nullptr);
            body(box, nullptr);
            return;
        }
        bool ran = false;
        onDialog<NextAction>([&](NextAction& window) {
            ASSERT_EQ(window.ActionId, 1);
            WControl* inWindow = window.FindControl(c.box);
            ASSERT_NE(inWindow, nullptr);
            EXPECT_EQ(inWindow->GetText(), c.stored);
            body(inWindow, &window);
            ran = true;
        });
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
        ProcessPendingEvents();
        EXPECT_TRUE(ran) << "the follow-up window opened";
    }

    // What the test starts from: Alpha on the command's page, the box with its stored value (a
    // box of the follow-up window: null).
    WControl* beginOn(const ProgressCommand& c)
    {
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        contact_->SetReportOpener([this](const std::string& path) {
            reports_.push_back(path);
            return true;
        });
        begin(c.page);
        reports_.clear();
        if (inFollowUpWindow(c.road))
            return nullptr;
        WControl* box = control(c.page, c.box);
        EXPECT_NE(box, nullptr);
        if (box) {
            EXPECT_EQ(box->GetText(), c.stored);
        }
        return box;
    }

    // Until the progress windows shown are gone and freed, and the print's end is handled.
    void waitForProgressEnd()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->objectName() == QStringLiteral("ProgressCancelForm") && window->isVisible())
                        return false;
                return !HMessageBox::IsSystemModal();
            },
            testsupport::kXvfbBoundMs));
        ProcessPendingEvents();
    }

    std::string boxesOf(const ShownWindows& windows) const
    {
        std::string all;
        for (const ShownWindows::Shown& window : windows.All())
            all += std::string(window.progress ? "[progress]" : "[box]") + (window.duringProgress ? " during a progress: " : " ") +
                   window.text + "\n";
        return all;
    }

    std::vector<std::string> reports_;
};

// Staying: the question comes first and alone, no progress window opens, the text stays in the
// box with the focus, and nothing is printed. Discarding: the same question, then the print
// runs to its report, and the stored value is kept.
TEST_F(ProgressCommandsTest, TheQuestionComesBeforeTheProgressWindowAndDecidesWhetherTheCommandRuns)
{
    for (const ProgressCommand& c : kCommands)
        for (const char* answer : {"contact_leave_stay", "contact_leave_discard"}) {
            SCOPED_TRACE(std::string(c.name) + ", answered " + answer);
            withBoxOf(c, [&](WControl* box, WForm* window) {
                const std::string folder = journalFolder();
                const RefusedJournal refused(folder);
                typeAtEnd(box, "Z7");
                ShownWindows windows;
                ShownBoxes boxes;
                boxes.Answer(GetUiText(answer));
                ASSERT_NO_FATAL_FAILURE(choose(c, window));
                waitForProgressEnd();
                ASSERT_FALSE(windows.All().empty()) << "the question is shown";
                const ShownWindows::Shown& first = windows.All().front();
                EXPECT_FALSE(first.progress) << boxesOf(windows);
                EXPECT_FALSE(first.duringProgress) << boxesOf(windows);
                ASSERT_FALSE(boxes.Shown().empty());
                EXPECT_TRUE(isQuestion(boxes.Shown().front())) << listed(boxes.Shown());
                for (const ShownWindows::Shown& window : windows.All())
                    EXPECT_FALSE(window.duringProgress && window.text.find(refusalText()) != std::string::npos)
                        << "the refusal told inside a progress window:\n" << boxesOf(windows);
                if (std::string(answer) == "contact_leave_stay") {
                    EXPECT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
                    EXPECT_EQ(windows.Progresses(), 0) << "the command did not start:\n" << boxesOf(windows);
                    EXPECT_TRUE(reports_.empty());
                    EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kActivationBoundMs))
                        << "the focus is back in the box";
                    EXPECT_EQ(box->GetText(), std::string(c.stored) + "Z7");
                } else {
                    EXPECT_EQ(windows.Progresses(), 1) << boxesOf(windows);
                    EXPECT_EQ(boxes.Shown().size(), 1u) << "the print runs without another box:\n"
                                                        << listed(boxes.Shown());
                    EXPECT_EQ(reports_.size(), 1u) << "the report is handed to the desktop";
                    EXPECT_EQ(box->GetText(), c.stored);
                }
            });
            contact_.reset();
            // The follow-up window, closed once the journal takes files again, stores a text it
            // kept; the program's end stores none the pages keep.
            const bool storedAtClose = inFollowUpWindow(c.road) && std::string(answer) == "contact_leave_stay";
            EXPECT_EQ(value(c.column), std::string(c.stored) + (storedAtClose ? "Z7" : ""));
        }
}

// The question the history page's print button now asks, pictured in both languages over the
// main window as it has the keys (RUR_SCREENSHOT_DIR).
TEST_F(ProgressCommandsTest, TheQuestionOfThePrintButtonIsPicturedInBothLanguages)
{
    const ProgressCommand& c = kCommands[0];
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        SCOPED_TRACE(suffix);
        WControl* box = beginOn(c);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(language)));
        ProcessPendingEvents();
        box = control(c.page, c.box);
        ASSERT_NE(box, nullptr);
        const std::string folder = journalFolder();
        {
            const RefusedJournal refused(folder);
            typeAtEnd(box, "Z7");
            ShownBoxes boxes;
            boxes.PictureNext(std::string("progress_command_question_") + suffix);
            boxes.Answer(GetUiText("contact_leave_stay"));
            ASSERT_NO_FATAL_FAILURE(choose(c));
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
            EXPECT_TRUE(boxes.Shown()[0].ownerFrame.contains(boxes.Shown()[0].frame.center()))
                << "the box stands over the main window";
        }
        contact_.reset();
    }
}

// The signal handlers as the program installs them; each case runs alone (its own entry in
// app/CMakeLists.txt), as a signal stays received for the rest of a program. While the first box
// of the command is up, the journal takes files again and SIGTERM comes: the box ends, the
// program ends, and the text typed is stored.
class ProgressCommandSigtermTest : public ProgressCommandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgressCommandSigtermTest, SigtermWhileTheFirstBoxIsUpEndsTheProgramWithTheTextStored)
{
    InstallCloseSignalHandlers();
    ListenForCloseSignals();
    DeliverCloseSignalsToMainWindow();
    const ProgressCommand& c = kCommands[GetParam()];
    SCOPED_TRACE(c.name);
    WControl* box = beginOn(c);
    ASSERT_NE(box, nullptr);
    const std::string folder = journalFolder();
    {
        const RefusedJournal refused(folder);
        typeAtEnd(box, "Z7");
        ShownWindows windows(false);
        ShownBoxes boxes;
        boxes.TypeIntoNext(
            [&folder](QWindow*) {
                ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
                ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            },
            [](QWindow*) { return true; });
        ASSERT_NO_FATAL_FAILURE(choose(c));
        const auto windowGone = [this] { return !contact_->GetWidget() || !contact_->GetWidget()->isVisible(); };
        ASSERT_TRUE(QTest::qWaitFor(windowGone, testsupport::kXvfbBoundMs)) << boxesOf(windows);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_TRUE(isQuestion(boxes.Shown().front())) << listed(boxes.Shown());
        EXPECT_EQ(windows.Progresses(), 0) << boxesOf(windows);
    }
    ProcessPendingEvents();
    const std::string log = logAfterEnd();
    EXPECT_EQ(value(c.column), std::string(c.stored) + "Z7") << log;
}

INSTANTIATE_TEST_SUITE_P(Commands, ProgressCommandSigtermTest, ::testing::Values(0, 1));

}  // namespace

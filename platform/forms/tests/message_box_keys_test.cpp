// The keys that answer a message box shown for real: keys that arrive as it appears, before it
// takes keys, answer nothing, and neither does a plain letter; Alt and a button's letter, Enter
// (its default button) and Escape answer it. The box is the question of a way out of a record:
// try again, discard, stay, with stay the default.
#include "forms_fixture.h"

#include "platform/forms/wmessagebox.h"
#include "tests/support/hang_bound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// True when a button of the box is pressed (a button pressed by a key is down until its click).
bool anyDown(const QMessageBox* box)
{
    const auto buttons = box->buttons();
    return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
}

// Types the keys into the box's window as the window system delivers them, handling the events
// each key brings before the next; true when one of them pressed a button.
bool typeInto(QMessageBox* box, const std::vector<Key>& keys)
{
    bool pressed = false;
    for (const Key& k : keys) {
        QTest::keyClick(box->windowHandle(), k.key, k.modifiers);
        pressed = pressed || anyDown(box);
    }
    return pressed;
}

// The same for keys already on their way together: all of them are handed over before the
// program handles any other event. True when one of them pressed a button.
bool deliverAtOnce(QMessageBox* box, const std::vector<Key>& keys)
{
    for (const Key& k : keys) {
        const QString text = k.key == Qt::Key_Tab      ? QStringLiteral("\t")
                             : k.key == Qt::Key_Return ? QStringLiteral("\r")
                                                       : QString(QChar(k.key)).toLower();
        qt_handleKeyEvent(box->windowHandle(), QEvent::KeyPress, k.key, k.modifiers, text);
        qt_handleKeyEvent(box->windowHandle(), QEvent::KeyRelease, k.key, k.modifiers, text);
    }
    return anyDown(box);
}

// Shows the question for real and hands it `early` the moment it appears (keys typed ahead of
// it), types `late` once it takes keys; returns the answer.
class AnsweredBox : public QObject {
public:
    AnsweredBox(std::vector<Key> early, std::vector<Key> late) : early_(std::move(early)), late_(std::move(late))
    {
        qApp->installEventFilter(this);
    }
    ~AnsweredBox() override { qApp->removeEventFilter(this); }

    int Ask()
    {
        ::setenv("RUR_UNATTENDED", "0", 1);
        const int answer = WMessageBox::Message(
            nullptr, "Frage", "Der Text wurde nicht gespeichert.", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3,
            [](int id) {
                return id == IDYES ? std::string("&Erneut versuchen") : id == IDNO ? "&Verwerfen" : "&Bleiben";
            });
        ::setenv("RUR_UNATTENDED", "1", 1);
        return answer;
    }
    // Whether a key before the last of the late ones pressed a button.
    bool PressedBeforeTheLastKey() const { return pressedBefore_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            QTimer::singleShot(0, box, [this, box] { pressedBefore_ = deliverAtOnce(box, early_) || pressedBefore_; });
            typeLate(box);
        }
        return false;
    }

private:
    // Once the box takes keys and is the active window: the late keys; a box they leave open (a
    // fault) is closed with Escape, so that the test ends.
    void typeLate(QMessageBox* box)
    {
        QTimer::singleShot(0, box, [this, box] {
            if (!box->property(kMessageBoxTakesKeys).toBool() || QApplication::activeWindow() != box) {
                typeLate(box);
                return;
            }
            if (!late_.empty()) {
                const std::vector<Key> before(late_.begin(), late_.end() - 1);
                pressedBefore_ = typeInto(box, before) || pressedBefore_;
                typeInto(box, {late_.back()});
            }
            QPointer<QMessageBox> open = box;
            if (!QTest::qWaitFor([open] { return !open || !open->isVisible(); }, testsupport::kHangBoundMs) && open)
                QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
        });
    }

    std::vector<Key> early_, late_;
    bool pressedBefore_ = false;
};

using MessageBoxKeysTest = FormsTest;

TEST_F(MessageBoxKeysTest, OnlyKeysPressedIntoTheShownBoxAnswerItAndNeverAPlainLetter)
{
    struct Case {
        const char* name;
        std::vector<Key> early;
        std::vector<Key> late;
        int answer;
    };
    const Case cases[] = {
        {"Tab and Enter on their way as it appears, then Escape", {{Qt::Key_Tab}, {Qt::Key_Return}},
         {{Qt::Key_Escape}}, IDCANCEL},
        {"Alt and the discard letter as it appears, then Enter", {{Qt::Key_V, Qt::AltModifier}},
         {{Qt::Key_Return}}, IDCANCEL},
        {"a plain letter as it appears, then Enter", {{Qt::Key_V}}, {{Qt::Key_Return}}, IDCANCEL},
        {"plain letters of its buttons, then Enter", {}, {{Qt::Key_V}, {Qt::Key_E}, {Qt::Key_Return}}, IDCANCEL},
        {"Enter: the default, stay", {}, {{Qt::Key_Return}}, IDCANCEL},
        {"Alt and the discard letter", {}, {{Qt::Key_V, Qt::AltModifier}}, IDNO},
        {"Alt and the try-again letter", {}, {{Qt::Key_E, Qt::AltModifier}}, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweredBox box(c.early, c.late);
        EXPECT_EQ(box.Ask(), c.answer);
        EXPECT_FALSE(box.PressedBeforeTheLastKey());
    }
}

}  // namespace

// Test support for road tests on an X server: message boxes shown for real while an object of
// ShownBoxes lives (RUR_UNATTENDED "0"), each counted as the window it is when it appears, with
// its text, its buttons, its icon, where it stood over its owner and whether another box was still open under it. Each box is answered
// as a person does, once the window system has given it the keys: a mouse click on the button
// with the next queued caption, or on its default button when none is queued; after
// AnswerByEnter, every box is answered by Enter instead, as the keyboard answers it. A box is
// answered once it takes keys (the keys typed before it showed are dropped by then); keys typed
// into it as it appears and once it takes them can be given for the next box (TypeIntoNext).
// So a box that a focus move raises (the box of a question taking the focus from a text box) is
// counted too.
#pragma once

#include "app/tests/xvfb_keys_fixture.h"
#include "platform/forms/wmessagebox.h"
#include "tests/support/screenshot_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ShownBoxes : public QObject {
public:
    struct Box {
        std::string text;
        std::vector<std::string> buttons;
        bool stacked = false;  // another box was open under it
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Where the box and its owner's window stood once it had the keys; empty when it had no
        // owner or was answered before.
        QRect frame;
        QRect ownerFrame;
        // The window the box was given as its owner (its parent's window), while it had the keys;
        // compared only, never used after the box ended.
        const QWidget* owner = nullptr;
    };

    ShownBoxes()
    {
        const char* unattended = std::getenv("RUR_UNATTENDED");
        before_ = unattended ? unattended : "";
        hadValue_ = unattended != nullptr;
        ::setenv("RUR_UNATTENDED", "0", 1);
        qApp->installEventFilter(this);
    }
    ~ShownBoxes() override
    {
        qApp->removeEventFilter(this);
        if (hadValue_)
            ::setenv("RUR_UNATTENDED", before_.c_str(), 1);
        else
            ::unsetenv("RUR_UNATTENDED");
    }
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;

    // The next box with more than one button is answered with the button of this caption.
    void Answer(const std::string& caption) { answers_.push_back(caption); }
    // From now on each box is answered by Enter, whichever button that presses.
    void AnswerByEnter() { byEnter_ = true; }
    // Keys for the next box, as the window system delivers them: `early` at once as it appears,
    // before it takes keys (keys a person typed ahead of it); `late` once it has taken keys, which
    // returns true when its keys answer the box (it then closes in its own time), false when the
    // box is to be answered as the others after them.
    using Keys = std::function<void(QWindow*)>;
    using LateKeys = std::function<bool(QWindow*)>;
    void TypeIntoNext(Keys early, LateKeys late)
    {
        early_ = std::move(early);
        late_ = std::move(late);
    }
    // The next box (or, past `skipped` boxes, a later one) is pictured into the tests' picture
    // folder as <name>.png, as it is shown when it has the keys, before it is answered.
    void PictureNext(const std::string& name, int skipped = 0)
    {
        picture_ = name;
        pictureSkipped_ = skipped;
    }
    const std::vector<Box>& Shown() const { return shown_; }
    void Clear()
    {
        shown_.clear();
        answers_.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && box->isWindow()) {
            Box record{box->text().toStdString(), {}, !open_.empty(), box->icon(), {}, {}};
            for (QAbstractButton* button : box->buttons())
                record.buttons.push_back(button->text().toStdString());
            shown_.push_back(record);
            open_.push_back(box);
            openIndex_.push_back(shown_.size() - 1);
            // Runs before the box has emptied the keys already on their way to it.
            if (Keys early = std::exchange(early_, {}))
                QTimer::singleShot(0, box, [box, early] { early(box->windowHandle()); });
            QTimer::singleShot(0, this, [this] { answerTopmost(); });
        }
        return false;
    }

private:
    // The newest box still open is answered once it has the keys; until then the step comes
    // again from the event loop.
    void answerTopmost()
    {
        while (!open_.empty() && (!open_.back() || !open_.back()->isVisible())) {
            open_.pop_back();
            openIndex_.pop_back();
        }
        if (open_.empty())
            return;
        QMessageBox* box = open_.back();
        if (!hasKeys(box) || !box->property(kMessageBoxTakesKeys).toBool()) {
            QTimer::singleShot(0, this, [this] { answerTopmost(); });
            return;
        }
        open_.pop_back();
        const std::size_t index = openIndex_.back();
        openIndex_.pop_back();
        if (index < shown_.size()) {  // not cleared meanwhile
            shown_[index].frame = box->frameGeometry();
            QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            shown_[index].owner = owner;
            if (owner && owner->isVisible())
                shown_[index].ownerFrame = owner->frameGeometry();
        }
        if (LateKeys late = std::exchange(late_, {}); late && late(box->windowHandle())) {
            QPointer<QMessageBox> answered = box;
            EXPECT_TRUE(QTest::qWaitFor([answered] { return !answered || !answered->isVisible(); }, kActivationBoundMs))
                << "the keys did not answer the box";
            QTimer::singleShot(0, this, [this] { answerTopmost(); });
            return;
        }
        if (!picture_.empty() && pictureSkipped_-- == 0) {
            std::filesystem::create_directories(screenshotFolder());
            box->grab().save(QString::fromStdString(screenshotFolder() + std::exchange(picture_, {}) + ".png"));
        }
        if (byEnter_) {
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        } else {
            QAbstractButton* chosen = box->defaultButton();
            if (box->buttons().size() > 1 && !answers_.empty()) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text().toStdString() == answers_.front())
                        chosen = button;
                answers_.pop_front();
            }
            if (!chosen)
                chosen = box->buttons().front();
            QTest::mouseClick(chosen, Qt::LeftButton, Qt::NoModifier, chosen->rect().center());
        }
        // A box under it gets its turn once this one has closed.
        QTimer::singleShot(0, this, [this] { answerTopmost(); });
    }

    std::vector<Box> shown_;
    std::deque<std::string> answers_;
    std::vector<QPointer<QMessageBox>> open_;
    std::vector<std::size_t> openIndex_;  // the entry in shown_ of each box in open_
    std::string before_;
    bool hadValue_ = false;
    bool byEnter_ = false;
    std::string picture_;
    int pictureSkipped_ = 0;
    Keys early_;
    LateKeys late_;
};

}  // namespace testsupport

// The key letters of a dialog's buttons: the letters in use, the choice of a free one for each
// button without one, and the caption as the program set it.
#include "platform/forms/wkeyletters.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace wkeys {

namespace {

// The caption the program set, kept on a button whose shown caption carries a given key letter.
constexpr const char* kPlainCaption = "wkeysPlainCaption";
// Set on a window once its buttons have key letters.
constexpr const char* kWindowHasLetters = "wkeysKeyLetters";

// A button that shows its caption on one line: a command, check or option button with a caption.
// A caption broken into lines is a label on the button, which shows every character as it is.
bool showsKeyLetter(const QAbstractButton* button)
{
    if (!qobject_cast<const QPushButton*>(button) && !qobject_cast<const QCheckBox*>(button) &&
        !qobject_cast<const QRadioButton*>(button))
        return false;
    if (button->findChild<QLabel*>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly))
        return false;
    return !button->text().trimmed().isEmpty();
}

// The key letters the controls of the window use: its buttons', its group boxes' and its tabs'.
QSet<QString> lettersInUse(QWidget* window)
{
    QSet<QString> used;
    const auto add = [&used](const QString& caption) {
        const QString letter = KeyLetterOf(caption);
        if (!letter.isEmpty())
            used.insert(letter);
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->window() == window)
            add(button->text());
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (group->window() == window)
            add(group->title());
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (tabs->window() == window)
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
    return used;
}

bool isPlainLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The caption with the key letter marked: a word's first letter of A to Z, else any letter of A
// to Z, else a digit or any other letter, that is not in use; the caption as it is when every one
// is. A count in the caption, which changes, takes the letter last.
QString markFreeLetter(const QString& caption, QSet<QString>& used)
{
    const auto wordStart = [&caption](qsizetype i) { return i == 0 || !caption[i - 1].isLetterOrNumber(); };
    const std::function<bool(qsizetype)> passes[] = {
        [&](qsizetype i) { return isPlainLetter(caption[i]) && wordStart(i); },
        [&](qsizetype i) { return isPlainLetter(caption[i]); },
        [&](qsizetype i) { return caption[i].isLetterOrNumber(); },
    };
    for (const auto& pass : passes) {
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (!pass(i))
                continue;
            const QString letter = caption[i].toLower();
            if (used.contains(letter))
                continue;
            used.insert(letter);
            return caption.left(i) + u'&' + caption.mid(i);
        }
    }
    return caption;
}

}  // namespace

QString KeyLetterOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].isLetterOrNumber() ? QString(caption[i + 1].toLower()) : QString();
    }
    return {};
}

void AssignKeyLetters(QWidget* window)
{
    if (!window)
        return;
    window->setProperty(kWindowHasLetters, true);
    QSet<QString> used = lettersInUse(window);
    // Command buttons choose first: a dialog with more check boxes than free letters still has a
    // letter for each of its commands.
    for (const bool commands : {true, false}) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->window() != window || (qobject_cast<QPushButton*>(button) != nullptr) != commands ||
                !showsKeyLetter(button) || !KeyLetterOf(button->text()).isEmpty())
                continue;
            const QString caption = button->text();
            const QString marked = markFreeLetter(caption, used);
            if (marked == caption)
                continue;
            button->setProperty(kPlainCaption, caption);
            button->setText(marked);
        }
    }
}

void KeepKeyLetter(QAbstractButton* button)
{
    if (!button)
        return;
    button->setProperty(kPlainCaption, QVariant());
    QWidget* window = button->window();
    if (window && window->property(kWindowHasLetters).toBool())
        AssignKeyLetters(window);
}

QString CaptionOf(const QAbstractButton* button)
{
    if (!button)
        return {};
    const QVariant plain = button->property(kPlainCaption);
    return plain.isValid() ? plain.toString() : button->text();
}

}  // namespace wkeys

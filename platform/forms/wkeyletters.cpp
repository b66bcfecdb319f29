// The key letters of a dialog's buttons and tabs: the letters in use, the choice of a free one for
// each button and tab without one, the caption and the tip as the program set them.
#include "platform/forms/wkeyletters.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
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
// The tip the program set, kept on a control whose shown tip names its key.
constexpr const char* kPlainTip = "wkeysPlainTip";
// Set on a picture button that takes its key letter from its tip.
constexpr const char* kLetterFromTip = "wkeysLetterFromTip";

bool takesLetterFromTip(const QAbstractButton* button)
{
    return button->property(kLetterFromTip).toBool() && !TipOf(button).trimmed().isEmpty();
}

// The letter of a picture button's key (Alt+P: "p"); empty when it has none.
QString tipLetter(const QAbstractButton* button)
{
    if (!takesLetterFromTip(button) || button->shortcut().isEmpty())
        return {};
    return QString(QChar(button->shortcut()[0].key())).toLower();
}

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
        if (button->window() == window) {
            add(button->text());
            if (const QString letter = tipLetter(button); !letter.isEmpty())
                used.insert(letter);
        }
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (group->window() == window)
            add(group->title());
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (tabs->window() == window)
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
    return used;
}

// After a caption or tip of a control was set anew: when its window has key letters, the controls
// without one get theirs again.
void assignAgain(QWidget* control)
{
    QWidget* window = control->window();
    if (window && window->property(kWindowHasLetters).toBool())
        AssignKeyLetters(window);
}

// The text as the program set it, kept in the property when the text shown names a key; else the
// text shown.
QString asSet(const QWidget* control, const char* property, const QString& shown)
{
    const QVariant plain = control->property(property);
    return plain.isValid() ? plain.toString() : shown;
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

QString FirstLetterOf(const QString& caption)
{
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size() && caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (caption[i].isLetterOrNumber())
            return caption[i].toLower();
    }
    return {};
}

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
    const auto ofWindow = [window](const QWidget* control) { return control->window() == window; };
    const auto buttons = window->findChildren<QAbstractButton*>();
    const auto markButtons = [&](bool commands) {
        for (QAbstractButton* button : buttons) {
            if (!ofWindow(button) || (qobject_cast<QPushButton*>(button) != nullptr) != commands ||
                !showsKeyLetter(button) || !KeyLetterOf(button->text()).isEmpty())
                continue;
            const QString caption = button->text();
            const QString marked = markFreeLetter(caption, used);
            if (marked == caption)
                continue;
            button->setProperty(kPlainCaption, caption);
            button->setText(marked);
        }
    };
    // Command buttons choose first: a dialog with more check boxes than free letters still has a
    // letter for each of its commands, then for each of its tabs.
    markButtons(true);
    // The first letter of a command's caption is the one a user tries for it, whichever letter it
    // shows ("Ä&ndern" is also tried with Alt+Ä): no other control gets it by the dialog's choice,
    // so that key never acts on something else (ticks a check box of the same name).
    for (QAbstractButton* button : buttons)
        if (ofWindow(button) && qobject_cast<QPushButton*>(button) && showsKeyLetter(button))
            if (const QString first = FirstLetterOf(CaptionOf(button)); !first.isEmpty())
                used.insert(first);
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!ofWindow(tabs))
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            const QString caption = tabs->tabText(i);
            if (caption.trimmed().isEmpty() || !KeyLetterOf(caption).isEmpty())
                continue;
            const QString marked = markFreeLetter(caption, used);
            if (marked == caption)
                continue;
            tabs->setTabData(i, caption);
            tabs->setTabText(i, marked);
        }
    }
    for (QAbstractButton* button : buttons) {
        if (!ofWindow(button) || !takesLetterFromTip(button) || !button->shortcut().isEmpty())
            continue;
        const QString tip = TipOf(button);
        const QString letter = KeyLetterOf(markFreeLetter(tip, used));
        if (letter.isEmpty())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(QStringLiteral("&") + letter);
        button->setShortcut(key);
        button->setProperty(kPlainTip, tip);
        button->setToolTip(tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
    }
    markButtons(false);
}

void KeepKeyLetter(QAbstractButton* button)
{
    if (!button)
        return;
    button->setProperty(kPlainCaption, QVariant());
    assignAgain(button);
}

QString CaptionOf(const QAbstractButton* button)
{
    return button ? asSet(button, kPlainCaption, button->text()) : QString();
}

void KeepTabKeyLetter(QTabBar* tabs, int index)
{
    if (!tabs || index < 0 || index >= tabs->count())
        return;
    tabs->setTabData(index, QVariant());
    assignAgain(tabs);
}

QString TabCaptionOf(const QTabBar* tabs, int index)
{
    if (!tabs || index < 0 || index >= tabs->count())
        return {};
    const QVariant plain = tabs->tabData(index);
    return plain.isValid() ? plain.toString() : tabs->tabText(index);
}

void SetTip(QWidget* control, const QString& tip)
{
    if (!control)
        return;
    control->setProperty(kPlainTip, QVariant());
    control->setToolTip(tip);
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        return;
    // A button that shows no caption is known by its tip.
    if (button->text().isEmpty() && !button->findChild<QLabel*>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly))
        button->setAccessibleName(tip);
    if (button->property(kLetterFromTip).toBool()) {
        button->setShortcut(QKeySequence());
        assignAgain(button);
    }
}

QString TipOf(const QWidget* control)
{
    return control ? asSet(control, kPlainTip, control->toolTip()) : QString();
}

void LetterFromTip(QAbstractButton* button)
{
    if (!button)
        return;
    button->setProperty(kLetterFromTip, true);
    SetTip(button, TipOf(button));
}

}  // namespace wkeys

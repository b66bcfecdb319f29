// Test support: the key check of a dialog window as it is shown. Each command button whose
// one-line caption holds a letter or digit has a key letter; no two controls shown together share
// one; no check box, option button or tab answers the first letter of a command's caption; a
// read-only box takes no Tab (DialogKeyFaults); and Tab goes through the window as it is
// read, so no command button comes before a choice that stands above it (ReadingOrderFaults).
// Each fault is one line naming the controls.
#pragma once

#include "platform/forms/wkeyletters.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <vector>

namespace testsupport {

// A name for the widget in a fault: its object name and its caption.
inline std::string describe(const QWidget* widget)
{
    std::string text = widget->objectName().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += " \"" + button->text().toStdString() + "\"";
    return text.empty() ? widget->metaObject()->className() : text;
}

// The controls of the window that Tab reaches, in the order it reaches them.
inline std::vector<QWidget*> tabChain(QWidget* window)
{
    std::vector<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            chain.push_back(w);
    return chain;
}

inline std::vector<std::string> DialogKeyFaults(QWidget* window)
{
    std::vector<std::string> faults;
    QMap<QString, std::string> letters;  // key letter: the control that has it
    const auto claim = [&](const QString& caption, const std::string& who) {
        const QString letter = wkeys::KeyLetterOf(caption);
        if (letter.isEmpty())
            return false;
        if (letters.contains(letter))
            faults.push_back("key letter " + letter.toStdString() + " of " + who + " and " + letters[letter]);
        else
            letters[letter] = who;
        return true;
    };
    // Only what is shown together can clash: the other pages of a wizard or tab control are not.
    const auto shown = [window](const QWidget* widget) { return widget->window() == window && widget->isVisibleTo(window); };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!shown(button))
            continue;
        const bool needsLetter = qobject_cast<QPushButton*>(button) &&
                                 button->text().contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))) &&
                                 !button->findChild<QLabel*>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly);
        if (!claim(button->text(), describe(button)) && needsLetter)
            faults.push_back("no key letter: " + describe(button));
    }
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (shown(group))
            claim(group->title(), "group " + group->title().toStdString());
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (shown(tabs))
            for (int i = 0; i < tabs->count(); ++i)
                claim(tabs->tabText(i), "tab " + tabs->tabText(i).toStdString());
    // The first letter of a command's caption is the key a user tries for it: no other control
    // answers it.
    QMap<QString, std::string> commandFirsts;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (shown(button) && qobject_cast<QPushButton*>(button))
            if (const QString first = wkeys::FirstLetterOf(button->text()); !first.isEmpty())
                commandFirsts.insert(first, describe(button));
    const auto firstOfACommand = [&](const QString& caption, const std::string& who) {
        const QString letter = wkeys::KeyLetterOf(caption);
        if (!letter.isEmpty() && commandFirsts.contains(letter))
            faults.push_back("key letter " + letter.toStdString() + " of " + who + " is the first letter of " +
                             commandFirsts[letter]);
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (shown(button) && !qobject_cast<QPushButton*>(button))
            firstOfACommand(button->text(), describe(button));
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (shown(tabs))
            for (int i = 0; i < tabs->count(); ++i)
                firstOfACommand(tabs->tabText(i), "tab " + tabs->tabText(i).toStdString());
    for (QWidget* stop : tabChain(window))
        if (const auto* box = qobject_cast<const QLineEdit*>(stop); box && box->isReadOnly())
            faults.push_back("Tab stops at the read-only box " + describe(stop));
    return faults;
}

inline std::vector<std::string> ReadingOrderFaults(QWidget* window)
{
    std::vector<std::string> faults;
    const std::vector<QWidget*> chain = tabChain(window);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (!qobject_cast<QPushButton*>(chain[i]))
            continue;
        const QRect button(chain[i]->mapTo(window, QPoint(0, 0)), chain[i]->size());
        for (std::size_t j = i + 1; j < chain.size(); ++j) {
            if (qobject_cast<QPushButton*>(chain[j]))
                continue;
            const QRect choice(chain[j]->mapTo(window, QPoint(0, 0)), chain[j]->size());
            if (button.top() > choice.bottom())
                faults.push_back("Tab reaches " + describe(chain[i]) + " before " + describe(chain[j]) +
                                 ", which stands above it");
        }
    }
    return faults;
}

}  // namespace testsupport

// The clipboard over QClipboard.
#include "platform/forms/wclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

// Replaces the clipboard's text or reads it, and both functions cope with a missing clipboard.
WClipboardResult SetClipboardText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return WClipboardResult::NoClipboard;
    clipboard->clear();
    const QString value = QString::fromStdString(text);
    clipboard->setText(value);
    // Reads the text back, since setText reports nothing; a differing text means it was not taken.
    return clipboard->text() == value ? WClipboardResult::Done : WClipboardResult::NotTaken;
}

std::string GetClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

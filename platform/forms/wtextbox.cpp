// Text boxes over QLineEdit and QPlainTextEdit.
#include "platform/forms/wtextbox.h"

#include "platform/forms/wfocusmark.h"
#include "platform/forms/wform.h"
#include "platform/forms/wmask.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"

#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

QLineEdit* WTextBox::lineEdit() const { return qobject_cast<QLineEdit*>(GetWidget()); }
QPlainTextEdit* WTextBox::textEdit() const { return qobject_cast<QPlainTextEdit*>(GetWidget()); }

bool WTextBox::IsMultiLine() const { return textEdit() != nullptr; }

QWidget* WTextBox::createWidget(QWidget* parent, unsigned style) {
    if (style & WStyle::MultiLine) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(style & WStyle::ReadOnly);
        edit->setTabChangesFocus(true);
        // Read-only, it has no text cursor to show the focus.
        ShowFocusMark(edit);
        edit->setVerticalScrollBarPolicy((style & WStyle::VScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] {
            enforceLimit();
            FireEvent(WEvent::TextChanged);
        });
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(style & WStyle::ReadOnly);
    if (style & WStyle::Password) edit->setEchoMode(QLineEdit::Password);
    if (style & WStyle::AlignRight) edit->setAlignment(Qt::AlignRight);
    edit->setFrame(true);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { FireEvent(WEvent::TextChanged); });
    return edit;
}

QWidget* WTextBox::mouseWidget() const {
    auto* edit = textEdit();
    return edit ? edit->viewport() : nullptr;
}

void WTextBox::SetText(const std::string& text) {
    QString value = QString::fromStdString(text);
    if (auto* edit = lineEdit()) {
        edit->setText(value);
        // A value shown for reading starts at its beginning, as text set by code does.
        if (edit->isReadOnly()) edit->setCursorPosition(0);
    } else if (auto* edit = textEdit()) {
        // Wrap marks that an old edit box wrote into a saved text are no line breaks.
        value.replace(QStringLiteral("\r\r\n"), QString());
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        edit->setPlainText(value);
    }
}

std::string WTextBox::GetText() const {
    if (auto* edit = lineEdit()) return edit->text().toStdString();
    auto* edit = textEdit();
    if (!edit) return {};
    // The text as typed: "\r\n" between lines, also for a break typed inside a paragraph
    // (U+2028). Where the box wraps a long line depends on its width and is never part of it.
    QString out;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block != edit->document()->begin()) out += QStringLiteral("\r\n");
        out += block.text().replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    }
    return out.toStdString();
}

void WTextBox::SetTextLimit(int characters) {
    limit_ = characters > 0 ? characters : 0;
    if (auto* edit = lineEdit()) edit->setMaxLength(limit_ > 0 ? limit_ : 32767);
    else enforceLimit();
}

void WTextBox::enforceLimit() {
    auto* edit = textEdit();
    if (!edit || limit_ <= 0) return;
    QString text = edit->toPlainText();
    if (text.size() <= limit_) return;
    QSignalBlocker block(edit);
    edit->setPlainText(text.left(limit_));
    edit->moveCursor(QTextCursor::End);
}

void WTextBox::SetReadOnly(bool on) {
    if (auto* edit = lineEdit()) edit->setReadOnly(on);
    else if (auto* edit = textEdit()) edit->setReadOnly(on);
}

bool WTextBox::IsReadOnly() const {
    if (auto* edit = lineEdit()) return edit->isReadOnly();
    if (auto* edit = textEdit()) return edit->isReadOnly();
    return false;
}

void WTextBox::SetPassword(bool on) {
    if (auto* edit = lineEdit()) edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void WTextBox::SelectAll() {
    if (auto* edit = lineEdit()) edit->selectAll();
    else if (auto* edit = textEdit()) edit->selectAll();
}

void WTextBox::SelectForNextTry() {
    SetFocus();
    SelectAll();
}

void WTextBox::ShowEnd() {
    if (auto* edit = lineEdit()) {
        edit->end(false);
    } else if (auto* edit = textEdit()) {
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
    }
}

std::string WMaskedTextBox::GetShownMask() const {
    return MaskWithDateSeparator(mask_, win::dateSeparator(ToolkitLanguage()));
}

void WMaskedTextBox::SetMask(const std::string& mask) {
    mask_ = mask;
    applyMask();
}

// Sets the Qt mask of the language and shows the typed characters in it again.
void WMaskedTextBox::applyMask() {
    auto* edit = lineEdit();
    if (!edit) return;
    const std::string typed = mask_.empty() ? std::string() : GetText();
    const std::string shown = GetShownMask();
    edit->setInputMask(QString::fromStdString(MaskToQtInputMask(shown)));
    if (!mask_.empty()) edit->setText(QString::fromStdString(MaskFormat(shown, typed, '_')));
}

namespace {

// The text a key, a middle click or a drop is about to paste into the box; nothing for any other
// event.
std::optional<QString> pastedText(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        return std::nullopt;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection())
            return QGuiApplication::clipboard()->text(QClipboard::Selection);
        return std::nullopt;
    case QEvent::Drop: {
        const QMimeData* mime = static_cast<QDropEvent*>(event)->mimeData();
        if (mime && mime->hasText()) return mime->text();
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

// A date pasted whole goes into the places as the date it is, in place of what the box held,
// as one edit of the user's.
bool WMaskedTextBox::pasteWholeDate(QEvent* event) {
    QLineEdit* edit = lineEdit();
    if (!edit || edit->isReadOnly() || mask_.empty()) return false;
    const std::optional<QString> pasted = pastedText(event);
    if (!pasted) return false;
    const std::optional<std::string> digits = MaskPastedDate(mask_, pasted->toStdString());
    if (!digits) return false;
    edit->selectAll();
    edit->insert(QString::fromStdString(MaskFormat(GetShownMask(), *digits, '_')));
    if (event->type() == QEvent::Drop) static_cast<QDropEvent*>(event)->acceptProposedAction();
    else event->accept();
    return true;
}

bool WMaskedTextBox::widgetEvent(QWidget* target, QEvent* event) {
    if (target == GetWidget() && pasteWholeDate(event)) return true;
    if (event->type() == QEvent::LanguageChange && target == GetWidget() && !mask_.empty()) {
        const bool modified = lineEdit() && lineEdit()->isModified();
        applyMask();
        if (lineEdit()) lineEdit()->setModified(modified);
    }
    // A click into a box that holds nothing typed yet, wherever it falls, starts the typing at
    // the first place: typed from the middle on, the mask would drop what does not fit.
    if (event->type() == QEvent::MouseButtonRelease && target == GetWidget() && !mask_.empty() && lineEdit() &&
        !lineEdit()->isReadOnly() && GetText().empty())
        lineEdit()->setCursorPosition(0);
    return WTextBox::widgetEvent(target, event);
}

void WMaskedTextBox::SetText(const std::string& text) {
    if (mask_.empty()) return WTextBox::SetText(text);
    const std::string shown = GetShownMask();
    std::string digits = MaskExtractInput(shown, MaskFormat(shown, text, ' '));
    if (auto* edit = lineEdit()) edit->setText(QString::fromStdString(MaskFormat(shown, digits, '_')));
}

std::string WMaskedTextBox::GetText() const {
    if (mask_.empty()) return WTextBox::GetText();
    auto* edit = lineEdit();
    return edit ? MaskExtractInput(GetShownMask(), edit->displayText().toStdString()) : std::string();
}

std::string WMaskedTextBox::GetPlaces() const {
    auto* edit = lineEdit();
    if (mask_.empty() || !edit) return GetText();
    return MaskPlaces(GetShownMask(), edit->displayText().toStdString());
}

std::string WMaskedTextBox::GetShownText() const {
    auto* edit = lineEdit();
    if (!edit) return {};
    if (mask_.empty()) return edit->text().toStdString();
    return MaskShownInPlace(GetShownMask(), edit->displayText().toStdString());
}

// Text boxes over QLineEdit and QPlainTextEdit.
#include "platform/forms/wtextbox.h"

#include "platform/forms/wform.h"
#include "platform/forms/wmask.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

QLineEdit* WTextBox::lineEdit() const { return qobject_cast<QLineEdit*>(GetWidget()); }
QPlainTextEdit* WTextBox::textEdit() const { return qobject_cast<QPlainTextEdit*>(GetWidget()); }

bool WTextBox::IsMultiLine() const { return textEdit() != nullptr; }

QWidget* WTextBox::createWidget(QWidget* parent, unsigned style) {
    if (style & WStyle::MultiLine) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(style & WStyle::ReadOnly);
        edit->setTabChangesFocus(true);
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

bool WTextBox::widgetEvent(QWidget* target, QEvent* event) {
    if (WControl::widgetEvent(target, event)) return true;
    // Enter in a single-line box clicks the form's default button.
    if (event->type() == QEvent::KeyPress && lineEdit()) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && GetForm() && GetForm()->GetDefaultButton()) {
            GetForm()->GetDefaultButton()->Click();
            return true;
        }
    }
    return false;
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

void WTextBox::ShowEnd() {
    if (auto* edit = lineEdit()) {
        edit->end(false);
    } else if (auto* edit = textEdit()) {
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
    }
}

void WMaskedTextBox::SetMask(const std::string& mask) {
    mask_ = mask;
    if (auto* edit = lineEdit()) edit->setInputMask(QString::fromStdString(MaskToQtInputMask(mask)));
}

void WMaskedTextBox::SetText(const std::string& text) {
    if (mask_.empty()) return WTextBox::SetText(text);
    std::string digits = MaskExtractInput(mask_, MaskFormat(mask_, text, ' '));
    if (auto* edit = lineEdit()) edit->setText(QString::fromStdString(MaskFormat(mask_, digits, '_')));
}

std::string WMaskedTextBox::GetText() const {
    if (mask_.empty()) return WTextBox::GetText();
    auto* edit = lineEdit();
    return edit ? MaskExtractInput(mask_, edit->displayText().toStdString()) : std::string();
}

std::string WMaskedTextBox::GetShownText() const {
    auto* edit = lineEdit();
    if (!edit) return {};
    if (mask_.empty()) return edit->text().toStdString();
    return MaskFormat(mask_, GetText(), ' ');
}

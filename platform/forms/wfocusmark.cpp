// The focus mark: a style over the program's own that draws a frame in the highlight colour
// round a list, grid, button or read-only multi-line text that has the focus; everything else it
// leaves to that style.
#include "platform/forms/wfocusmark.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

class FocusMarkStyle : public QProxyStyle {
public:
    explicit FocusMarkStyle(QStyle* base) : QProxyStyle(base) {}

    // The frame of a list or grid.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_Frame && (option->state & State_HasFocus) &&
            (qobject_cast<const QAbstractItemView*>(widget) || isReadOnlyText(widget)))
            drawMark(option->rect, option->palette, painter);
    }

    // A button, with its picture or caption.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton && (option->state & State_HasFocus))
            drawMark(option->rect, option->palette, painter);
    }

private:
    // A multi-line text that is shown for reading: it has no text cursor to show the focus.
    static bool isReadOnlyText(const QWidget* widget) {
        const auto* text = qobject_cast<const QPlainTextEdit*>(widget);
        return text && text->isReadOnly();
    }

    // Two pixels wide along the inside of the rectangle.
    static void drawMark(const QRect& rect, const QPalette& palette, QPainter* painter) {
        painter->save();
        QPen pen(palette.color(QPalette::Active, QPalette::Highlight));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

// One style for every marked widget, made over the program's style at the first use and ended
// with the application.
QStyle* focusMarkStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        style = new FocusMarkStyle(base);
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void ShowFocusMark(QWidget* widget) {
    if (widget && qApp) widget->setStyle(focusMarkStyle());
}

// The about window.
#include "printforms/form_about_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace formprint {

// Draws the program's picture and lays out the about window that shows it. ProgramPicture paints
// afresh for each size asked of it, so the label here and the icons of the main window share one
// drawing without scaling a bitmap. The constructor builds the whole dialog; its widgets belong to
// it and go with it, and showing it is left to the owner.
QPixmap ProgramPicture(int size)
{
    // A sheet with lines of text and a filled field: a form being filled in.
    QPixmap picture(size, size);
    // A new pixmap has undefined pixels, so it is cleared before anything is painted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Measures are sixteenths of the side: at 64 pixels a unit is 4, and the sheet is 44 by 56
    // pixels from (10, 4).
    const qreal unit = size / 16.0;
    painter.setPen(QPen(QColor(40, 40, 40), unit * 0.6));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(unit * 2.5, unit * 1, unit * 11, unit * 14));
    painter.setPen(QPen(QColor(90, 90, 90), unit * 0.7));
    for (int line = 0; line < 4; ++line)
        painter.drawLine(QPointF(unit * 4.5, unit * (3.5 + line * 2.5)), QPointF(unit * 11.5, unit * (3.5 + line * 2.5)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 90, 200));
    // Painted last, because it covers the left part of the second text line, at 6 units.
    painter.drawRect(QRectF(unit * 4.5, unit * 5, unit * 5, unit * 1.5));
    return picture;
}

FormAboutWindow::FormAboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Info zu rur.form"));
    setModal(false);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(ProgramPicture(64));
    auto* name = new QLabel(QString::fromUtf8(kProgramVersionText), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* help = new QLabel(QStringLiteral("Aktualisierungen und Hilfe erhalten Sie bei Ihrem Systembetreuer."), this);
    help->setWordWrap(true);
    help->setMinimumWidth(260);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(help);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog keeps the size its content needs, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace formprint

// The record navigator over four tool buttons in a row, each showing the style's picture of
// its move.
#include "platform/forms/wdatanavigator.h"

#include "platform/data/wquery.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace {

// The order here is the order of the buttons from left to right, as createWidget adds them in one
// pass over this array.
constexpr WDataNavigator::Move kMoves[] = {WDataNavigator::Move::First, WDataNavigator::Move::Previous,
                                           WDataNavigator::Move::Next, WDataNavigator::Move::Last};

QStyle::StandardPixmap pictureOf(WDataNavigator::Move move)
{
    switch (move) {
    case WDataNavigator::Move::First: return QStyle::SP_MediaSkipBackward;
    case WDataNavigator::Move::Previous: return QStyle::SP_MediaSeekBackward;
    case WDataNavigator::Move::Next: return QStyle::SP_MediaSeekForward;
    case WDataNavigator::Move::Last: return QStyle::SP_MediaSkipForward;
    }
    return QStyle::SP_MediaSkipBackward;
}

// These names tie the buttons to PressButton: createWidget sets them as object names and findChild
// looks them up, so they must stay distinct.
const char* nameOf(WDataNavigator::Move move)
{
    switch (move) {
    case WDataNavigator::Move::First: return "first";
    case WDataNavigator::Move::Previous: return "previous";
    case WDataNavigator::Move::Next: return "next";
    case WDataNavigator::Move::Last: return "last";
    }
    return "";
}

}  // namespace

QWidget* WDataNavigator::createWidget(QWidget* parent, unsigned)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const Move move : kMoves) {
        auto* button = new QToolButton(row);
        button->setObjectName(QString::fromLatin1(nameOf(move)));
        button->setIcon(row->style()->standardIcon(pictureOf(move), nullptr, button));
        button->setAutoRaise(false);
        // A click leaves the keyboard focus where it was, so moving the query does not take it
        // from the control being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // With row as the context object, Qt drops the connection when the row is destroyed.
        // DoMove's result is unused here; listeners learn the outcome from Select.
        QObject::connect(button, &QToolButton::clicked, row, [this, move] { DoMove(move); });
        layout->addWidget(button);
    }
    return row;
}

bool WDataNavigator::DoMove(Move move)
{
    if (!query_)
        return false;
    bool onRow = false;
    switch (move) {
    case Move::First: onRow = query_->MoveFirst(); break;
    case Move::Previous: onRow = query_->MovePrevious(); break;
    case Move::Next: onRow = query_->MoveNext(); break;
    case Move::Last: onRow = query_->MoveLast(); break;
    }
    WMouseEventData data;
    // GetRowNumber counts from 1 and the event from 0, so row number 1 is sent as 0. A move that
    // ends on no row still raises Select, with -1.
    data.row = onRow ? static_cast<int>(query_->GetRowNumber()) - 1 : -1;
    FireEvent(WEvent::Select, &data);
    return onRow;
}

bool WDataNavigator::PressButton(Move move)
{
    QWidget* row = GetWidget();
    auto* button = row ? row->findChild<QToolButton*>(QString::fromLatin1(nameOf(move))) : nullptr;
    if (!button)
        return false;
    // The click runs DoMove through the connection made in createWidget. True means only that the
    // button was found, even if the query then stands on no row.
    button->click();
    return true;
}

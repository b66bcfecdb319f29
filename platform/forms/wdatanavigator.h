// WDataNavigator: a row of four move buttons (first, previous, next, last) that moves a query's
// cursor. After each move it raises Select with the 0-based row the query stands on (-1 when it
// stands on none), so that the form lets its grid and labels follow.
#pragma once

#include "platform/forms/wcontrol.h"

class WQuery;

class WDataNavigator : public WControl {
public:
    enum class Move { First, Previous, Next, Last };

    // The query the buttons move; null: the buttons do nothing.
    void SetQuery(WQuery* query) { query_ = query; }
    WQuery* GetQuery() const { return query_; }

    // Moves the query as the button does and raises Select; false when there is no query or
    // the query stands on no row afterwards.
    bool DoMove(Move move);
    // Clicks the button of the move as a user would; false when the control has no window.
    bool PressButton(Move move);

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;

private:
    WQuery* query_ = nullptr;
};

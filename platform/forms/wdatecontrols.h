// Date controls: WMonthCalendar (one month to pick a day from; a double-click on a day raises
// DoubleClick, a change of day raises SelectionChanged with WSelectionEventData telling whether a
// key made it; another month shown, by whatever part of the calendar, moves the chosen day onto
// it, so GetDate is always a day of the month shown) and WDatePicker (a date box with a
// drop-down calendar; the user's changes raise SelectionChanged). Both hold only dates one may enter (win::isEntryDate,
// 01.01.0001 to 31.12.9999); GetDate never yields another, and the calendar takes no typed
// digits.
#pragma once

#include "platform/forms/wcontrol.h"

struct WDate {
    int year = 0, month = 0, day = 0;
    bool IsValid() const;  // a date one may enter (win::isEntryDate)
    bool operator==(const WDate&) const = default;
};

class WMonthCalendar : public WControl {
public:
    bool SetDate(const WDate& date);  // false (nothing changes) for an impossible date
    WDate GetDate() const;

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

class WDatePicker : public WControl {
public:
    bool SetDate(const WDate& date);
    WDate GetDate() const;

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

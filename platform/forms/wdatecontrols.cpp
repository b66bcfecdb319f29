// Month calendar over QCalendarWidget and date box over QDateEdit.
#include "platform/forms/wdatecontrols.h"

#include "platform/forms/wkeyboard.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"
#include "platform/win/entry_date.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace {
QDate toQDate(const WDate& d) { return QDate(d.year, d.month, d.day); }
// Only a date one may enter leaves a control; anything else reads as no date.
WDate fromQDate(const QDate& d) {
    const WDate date = d.isValid() ? WDate{d.year(), d.month(), d.day()} : WDate{};
    return date.IsValid() ? date : WDate{};
}
// The range of every date control: the dates one may enter (win::isEntryDate), so neither the
// day table, the month and year buttons nor a typed date can show or choose another.
const QDate kFirstDate = toQDate({win::kFirstEntryDate.year, win::kFirstEntryDate.month, win::kFirstEntryDate.day});
const QDate kLastDate = toQDate({win::kLastEntryDate.year, win::kLastEntryDate.month, win::kLastEntryDate.day});

// What a calendar shows chosen is what is taken: when its page turns (the month arrows, the year
// box, the month menu, the wheel), the chosen day moves onto the page shown, the same day or the
// month's last, and the calendar tells it as a change of its selection.
void keepChosenDayOnPage(QCalendarWidget* calendar) {
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, [calendar](int year, int month) {
        const QDate chosen = calendar->selectedDate();
        if (chosen.year() == year && chosen.month() == month) return;
        const int lastDay = QDate(year, month, 1).daysInMonth();
        calendar->setSelectedDate(QDate(year, month, std::min(chosen.day(), lastDay)));
    });
}

// Watches the calendar's parts (the day table, the month buttons, the year box) for what the user
// used last: a key press, or a mouse button or wheel. It lives and dies with the calendar.
class InputKindWatch : public QObject {
public:
    explicit InputKindWatch(QWidget* calendar) : QObject(calendar) {
        calendar->installEventFilter(this);
        for (QWidget* part : calendar->findChildren<QWidget*>()) part->installEventFilter(this);
    }
    bool byKey() const { return byKey_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: byKey_ = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: byKey_ = false; break;
        default: break;
        }
        return false;
    }

private:
    bool byKey_ = false;
};
// Enter in the header's year box takes the year: the calendar shows that year's page and keeps
// the keys, and the key ends there. The box itself would hand the key on to its window, whose
// default button would take the day carried onto a page the user has not seen yet.
class YearBoxEnter : public QObject {
public:
    explicit YearBoxEnter(QCalendarWidget* calendar)
        : QObject(calendar), calendar_(calendar),
          yearBox_(calendar->findChild<QAbstractSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
        if (yearBox_) yearBox_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !yearBox_ || !wkeys::IsEnterKey(static_cast<QKeyEvent*>(event)))
            return false;
        // What the box does with Enter, without handing the key on: the year typed is taken and
        // the calendar turns to it.
        yearBox_->interpretText();
        emit yearBox_->editingFinished();
        if (calendar_) calendar_->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QPointer<QCalendarWidget> calendar_;
    QPointer<QAbstractSpinBox> yearBox_;
};
}  // namespace

bool WDate::IsValid() const { return win::isEntryDate(year, month, day); }

QWidget* WMonthCalendar::createWidget(QWidget* parent, unsigned) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setGridVisible(false);
    calendar->setDateRange(kFirstDate, kLastDate);
    // Digits typed into the day table would open the calendar's own date editor, which takes
    // impossible parts ("24.00.") and hands on a date outside the range; days are chosen with
    // the arrow keys, the mouse and the month and year buttons.
    calendar->setDateEditEnabled(false);
    // Programmatic changes are silenced by SetDate; these signals come from the user, and tell
    // whether a key made the change.
    auto* watch = new InputKindWatch(calendar);
    const auto changed = [this, watch] {
        WSelectionEventData data;
        data.byKey = watch->byKey();
        FireEvent(WEvent::SelectionChanged, &data);
    };
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar, changed);
    keepChosenDayOnPage(calendar);
    new YearBoxEnter(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, [this] { FireEvent(WEvent::DoubleClick); });
    return calendar;
}

bool WMonthCalendar::SetDate(const WDate& date) {
    auto* calendar = qobject_cast<QCalendarWidget*>(GetWidget());
    if (!calendar || !date.IsValid()) return false;
    QSignalBlocker block(calendar);
    calendar->setSelectedDate(toQDate(date));
    return true;
}

WDate WMonthCalendar::GetDate() const {
    auto* calendar = qobject_cast<QCalendarWidget*>(GetWidget());
    return calendar ? fromQDate(calendar->selectedDate()) : WDate{};
}

QWidget* WDatePicker::createWidget(QWidget* parent, unsigned) {
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDateRange(kFirstDate, kLastDate);
    // Day, month and year with the separator of the language Qt speaks ("15.12.2026").
    const QChar separator = QLatin1Char(win::dateSeparator(ToolkitLanguage()));
    edit->setDisplayFormat(QStringLiteral("dd%1MM%1yyyy").arg(separator));
    if (QCalendarWidget* calendar = edit->calendarWidget()) keepChosenDayOnPage(calendar);
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [this] { FireEvent(WEvent::SelectionChanged); });
    return edit;
}

bool WDatePicker::SetDate(const WDate& date) {
    auto* edit = qobject_cast<QDateEdit*>(GetWidget());
    if (!edit || !date.IsValid()) return false;
    QSignalBlocker block(edit);
    edit->setDate(toQDate(date));
    return true;
}

WDate WDatePicker::GetDate() const {
    auto* edit = qobject_cast<QDateEdit*>(GetWidget());
    return edit ? fromQDate(edit->date()) : WDate{};
}

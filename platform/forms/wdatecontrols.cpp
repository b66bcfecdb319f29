// Month calendar over QCalendarWidget and date box over QDateEdit.
#include "platform/forms/wdatecontrols.h"

#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"

#include <QCalendarWidget>
#include <QDateEdit>

namespace {
QDate toQDate(const WDate& d) { return QDate(d.year, d.month, d.day); }
WDate fromQDate(const QDate& d) { return d.isValid() ? WDate{d.year(), d.month(), d.day()} : WDate{}; }
}  // namespace

bool WDate::IsValid() const { return QDate::isValid(year, month, day); }

QWidget* WMonthCalendar::createWidget(QWidget* parent, unsigned) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setGridVisible(false);
    // Programmatic changes are silenced by SetDate; these signals come from the user.
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                     [this] { FireEvent(WEvent::SelectionChanged); });
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [this] { FireEvent(WEvent::SelectionChanged); });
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
    // Day, month and year with the separator of the language Qt speaks ("15.12.2026").
    const QChar separator = QLatin1Char(win::dateSeparator(ToolkitLanguage()));
    edit->setDisplayFormat(QStringLiteral("dd%1MM%1yyyy").arg(separator));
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

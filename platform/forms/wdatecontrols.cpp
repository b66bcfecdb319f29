// Month calendar over QCalendarWidget and date box over QDateEdit.
#include "platform/forms/wdatecontrols.h"

#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>

namespace {
QDate toQDate(const WDate& d) { return QDate(d.year, d.month, d.day); }
WDate fromQDate(const QDate& d) { return d.isValid() ? WDate{d.year(), d.month(), d.day()} : WDate{}; }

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
}  // namespace

bool WDate::IsValid() const { return QDate::isValid(year, month, day); }

QWidget* WMonthCalendar::createWidget(QWidget* parent, unsigned) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setGridVisible(false);
    // Programmatic changes are silenced by SetDate; these signals come from the user, and tell
    // whether a key made the change.
    auto* watch = new InputKindWatch(calendar);
    const auto changed = [this, watch] {
        WSelectionEventData data;
        data.byKey = watch->byKey();
        FireEvent(WEvent::SelectionChanged, &data);
    };
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar, changed);
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, changed);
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

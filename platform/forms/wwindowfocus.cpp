// Where a window's focus is kept while another window has the keys.
#include "platform/forms/wwindowfocus.h"

#include "platform/forms/wwindow.h"

#include <QWidget>

bool IsFocusOfItsWindow(const WWindow& control)
{
    const QWidget* widget = control.GetWidget();
    return widget && widget->window()->focusWidget() == widget;
}

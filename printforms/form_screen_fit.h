// Where a window of rur.form may lie: whole on the available area of its screen (the screen
// without task bars and panels).
#pragma once

#include <QRect>

namespace formprint {

// The frame rectangle no larger than the available area and moved, as little as needed, so that
// it lies inside it.
QRect FitOnScreen(const QRect& frame, const QRect& available);

}  // namespace formprint

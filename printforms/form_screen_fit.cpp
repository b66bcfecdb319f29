// The fit of a window to the available area of its screen.
#include "printforms/form_screen_fit.h"

#include <algorithm>

namespace formprint {

QRect FitOnScreen(const QRect& frame, const QRect& available)
{
    if (!available.isValid())
        return frame;
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

}  // namespace formprint

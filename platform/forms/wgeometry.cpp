// Dialog-unit conversion and the resize rule.
#include "platform/forms/wgeometry.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

// a * b / c rounded half away from zero, as the system's MulDiv does.
int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t half = (c > 0 ? c : -c) / 2;
    bool negative = (product < 0) != (c < 0);
    std::int64_t magnitude = (product < 0 ? -product : product) + half;
    std::int64_t result = magnitude / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -result : result);
}

}  // namespace

WDialogBaseUnits BaseUnitsOfFont(const QFont& font) {
    // Measured once per font and run: every form and dialog asks for the same few fonts.
    static std::mutex lock;
    static std::map<QString, WDialogBaseUnits> measured;
    const QString key = font.key();
    {
        const std::lock_guard guard(lock);
        if (auto known = measured.find(key); known != measured.end()) return known->second;
    }
    QFontMetrics metrics(font);
    // The average over the 52 letters, rounded, as the dialog manager measures it.
    int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const WDialogBaseUnits units{(letters / 26 + 1) / 2, metrics.height()};
    const std::lock_guard guard(lock);
    measured.emplace(key, units);
    return units;
}

int DialogXToPixels(int x, const WDialogBaseUnits& units) { return mulDiv(x, units.averageWidth, 4); }
int DialogYToPixels(int y, const WDialogBaseUnits& units) { return mulDiv(y, units.height, 8); }

WRect DialogRectToPixels(const WRect& r, const WDialogBaseUnits& units) {
    return {DialogXToPixels(r.x, units), DialogYToPixels(r.y, units), DialogXToPixels(r.width, units),
            DialogYToPixels(r.height, units)};
}

WRect ApplyResizeRule(const WRect& original, const WResizeRule& rule, int dx, int dy) {
    WRect r = original;
    r.x += dx * rule.moveX / 100;
    r.y += dy * rule.moveY / 100;
    r.width = std::max(0, r.width + dx * rule.growX / 100);
    r.height = std::max(0, r.height + dy * rule.growY / 100);
    return r;
}

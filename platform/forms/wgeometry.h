// Dialog units and the resize rule: plain arithmetic that the forms use and tests call
// directly. Dialog units convert to pixels from the form font's average character size, so a
// layout grows with its font; the resize rule places a control relative to its original place.
#pragma once

class QFont;

struct WRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WRect&) const = default;
};

// Average character width and height of a font in pixels: the "dialog base units".
struct WDialogBaseUnits {
    int averageWidth = 0;
    int height = 0;
};

WDialogBaseUnits BaseUnitsOfFont(const QFont& font);

// x * averageWidth / 4 and y * height / 8, rounded as MulDiv rounds.
int DialogXToPixels(int x, const WDialogBaseUnits& units);
int DialogYToPixels(int y, const WDialogBaseUnits& units);
WRect DialogRectToPixels(const WRect& dialogUnits, const WDialogBaseUnits& units);

// How a control follows a change of its form's client size, in percent of the change.
struct WResizeRule {
    int moveX = 0, moveY = 0, growX = 0, growY = 0;
    bool IsFixed() const { return moveX == 0 && moveY == 0 && growX == 0 && growY == 0; }
    bool operator==(const WResizeRule&) const = default;
};

// The place of a control whose original place was `original` when the client area has grown
// by (dx, dy) pixels since then (negative when it shrank). Widths and heights stay >= 0.
WRect ApplyResizeRule(const WRect& original, const WResizeRule& rule, int dx, int dy);

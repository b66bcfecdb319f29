// Labels that fit their captions beside their boxes, column by column (see wlabelfit.h).
#include "platform/forms/wlabelfit.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVariant>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr const char* kMadeAt = "rurDialogRectMade";
constexpr const char* kWrapped = "rurLabelWrappedByFit";
constexpr const char* kMovedAside = "rurMovedAsideByFit";
constexpr const char* kFitsLabels = "rurFitsLabelsBesideFields";

// A box of this many characters holds a post code, a date or a country's code with room.
constexpr int kContentCharacters = 10;
// The lines a caption too long for one line wraps onto; its column grows as far as that needs.
constexpr int kWrappedLines = 2;
// A field begins at most this many units right of its label; a neighbour right of a box too.
constexpr int kNearGap = 6;

// The dialog rectangle the control was made with, kept on its widget at the first fit.
WRect madeAt(WControl& control)
{
    QWidget* widget = control.GetWidget();
    const QVariant kept = widget->property(kMadeAt);
    if (kept.isValid()) {
        const QRect r = kept.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    const WRect r = control.GetDialogRect();
    widget->setProperty(kMadeAt, QRect(r.x, r.y, r.width, r.height));
    return r;
}

// Pixels and dialog units of the form, rounded so that what is measured in pixels fits.
class Units {
public:
    explicit Units(const WForm& form) : base_(form.GetBaseUnits()) {}
    int xUnits(int pixels) const { return ceilDiv(pixels * 4, base_.averageWidth); }
    int yUnits(int pixels) const { return ceilDiv(pixels * 8, base_.height); }
    int xPixels(int units) const { return DialogXToPixels(units, base_); }

private:
    static int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }
    WDialogBaseUnits base_;
};

// The vertical middle of a box's line (a list's made height is that of its open list).
int lineMiddle(const WRect& made) { return made.y + std::min(made.height, 12) / 2; }

QLabel* textOf(WControl* label) { return label ? qobject_cast<QLabel*>(label->GetWidget()) : nullptr; }

// Pixels a label's text takes beside its frame and margin.
int labelFramePixels(const QLabel* label) { return 2 * label->margin() + 2 * label->frameWidth() + 2; }

int oneLinePixels(const QLabel* label)
{
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) + labelFramePixels(label);
}

// The height the label's text takes wrapped into `widthPixels`, a line spacing per line; none
// when a word is wider.
std::optional<int> wrappedPixels(const QLabel* label, int widthPixels)
{
    const int inner = widthPixels - labelFramePixels(label);
    const QFontMetrics metrics(label->font());
    const QRect r = metrics.boundingRect(QRect(0, 0, std::max(1, inner), 100000),
                                         label->alignment().toInt() | Qt::TextWordWrap, label->text());
    if (r.width() > inner)
        return std::nullopt;
    const int line = std::max(1, metrics.lineSpacing());
    const int lines = std::max(1, (r.height() + line / 2) / line);
    return lines * line + 2 * label->margin() + 2 * label->frameWidth();
}

int linesOf(const QLabel* label, int heightPixels)
{
    const int line = std::max(1, QFontMetrics(label->font()).lineSpacing());
    return (heightPixels - 2 * label->margin() - 2 * label->frameWidth() + line / 2) / line;
}

// Pixels the content of a box needs: a list its widest entry beside its arrow, a one-line text
// box ten characters inside its frame, a check box its tick and caption; any other box the width
// it was made with.
int contentPixels(QWidget* widget, int madePixels)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const QFontMetrics metrics(combo->font());
        int widest = metrics.horizontalAdvance(QString(3, QLatin1Char('0')));
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        return combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), combo)
            .width();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const QMargins margins = edit->textMargins();
        return QFontMetrics(edit->font()).horizontalAdvance(QString(kContentCharacters, QLatin1Char('0'))) +
               2 * frame + margins.left() + margins.right() + 4;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return std::min(madePixels, button->sizeHint().width());  // a check box: its tick and caption
    return madePixels;
}

// Units a box can give up from its left: all but what its content needs, and, while it keeps
// its proportion, all but two thirds of its width.
int ownRoom(WControl& box, const WRect& made, const Units& units, bool keepTwoThirds)
{
    const int madePixels = units.xPixels(made.width);
    int keeps = units.xUnits(contentPixels(box.GetWidget(), madePixels));
    if (keepTwoThirds)
        keeps = std::max(keeps, made.width - made.width / 3);
    return std::max(0, made.width - keeps);
}

// A label and the box beside it, as both were made.
struct LabelPair {
    WLabel* label;
    WControl* field;
    WRect labelMade;
    WRect fieldMade;
};

// The control right beside a box on its line, which gives up room from its left when the box
// cannot: a label (not one that sizes itself) its free room, a box its own room.
struct Neighbour {
    WControl* control = nullptr;
    int room = 0;      // keeping two thirds of a box's width
    int roomMost = 0;  // keeping its content only
};

struct Column {
    std::vector<LabelPair> pairs;
    std::vector<WControl*> boxes;  // every box whose left edge is the column's, labelled or not
};

// How the fit changes a control: its left edge moves right by `left`, its right edge by
// `right`; a wrapped label takes `wrappedHeight` units from `top`, the top of its box, so that
// its lines keep clear of a heading above and of the label of the line below.
struct Change {
    int left = 0;
    int right = 0;
    int wrappedHeight = 0;
    int top = 0;
};

class ColumnFit {
public:
    explicit ColumnFit(WForm& form) : form_(form), units_(form), controls_(form.GetControls()) {}

    void run()
    {
        std::map<std::pair<int, int>, Column> columns;
        for (const LabelPair& pair : findPairs())
            columns[{pair.labelMade.x, pair.fieldMade.x}].pairs.push_back(pair);
        for (auto& [key, column] : columns) {
            collectBoxes(key.second, column);
            fitColumn(column);
        }
        // A control an earlier fit moved or wrapped goes back to its place if this fit does not.
        for (WControl* control : controls_)
            if (usable(control) && (control->GetWidget()->property(kWrapped).toBool() ||
                                    control->GetWidget()->property(kMovedAside).toBool()))
                changes_.try_emplace(control);
        place();
    }

private:
    bool usable(WControl* control) const
    {
        return control && control->GetWidget() && control->HasDialogRect();
    }

    std::vector<LabelPair> findPairs()
    {
        std::vector<LabelPair> pairs;
        for (WControl* control : controls_) {
            auto* label = dynamic_cast<WLabel*>(control);
            if (!usable(label) || !textOf(label))
                continue;
            const WRect l = madeAt(*label);
            for (WControl* field : controls_) {
                if (field == label || dynamic_cast<WLabel*>(field) || !usable(field))
                    continue;
                const WRect f = madeAt(*field);
                const int gap = f.x - (l.x + l.width);
                const int middle = lineMiddle(f);
                if (gap >= 0 && gap <= kNearGap && middle >= l.y - 2 && middle <= l.y + l.height + 2) {
                    pairs.push_back({label, field, l, f});
                    break;
                }
            }
        }
        return pairs;
    }

    // The column's boxes: its labelled ones and every other box that begins at its left edge
    // between its first and its last line (a second line of a company's name).
    void collectBoxes(int fieldX, Column& column)
    {
        int top = 0, bottom = 0;
        bool first = true;
        for (const LabelPair& pair : column.pairs) {
            column.boxes.push_back(pair.field);
            top = first ? pair.fieldMade.y : std::min(top, pair.fieldMade.y);
            bottom = first ? lineMiddle(pair.fieldMade) : std::max(bottom, lineMiddle(pair.fieldMade));
            first = false;
        }
        for (WControl* control : controls_) {
            if (!usable(control) || dynamic_cast<WLabel*>(control) ||
                std::find(column.boxes.begin(), column.boxes.end(), control) != column.boxes.end())
                continue;
            const WRect made = madeAt(*control);
            if (made.x == fieldX && lineMiddle(made) >= top && lineMiddle(made) <= bottom)
                column.boxes.push_back(control);
        }
    }

    Neighbour neighbourOf(WControl* box)
    {
        const WRect b = madeAt(*box);
        Neighbour best;
        int bestGap = kNearGap + 1;
        for (WControl* control : controls_) {
            if (control == box || !usable(control))
                continue;
            const WRect c = madeAt(*control);
            const int gap = c.x - (b.x + b.width);
            const int middle = lineMiddle(c);
            if (gap < 0 || gap >= bestGap || middle < b.y || middle > b.y + std::min(b.height, 12))
                continue;
            Neighbour next{control, 0, 0};
            if (auto* label = dynamic_cast<WLabel*>(control)) {
                if (!(control->GetStyle() & WStyle::AutoSize) && textOf(label))
                    next.room = next.roomMost = std::max(0, c.width - units_.xUnits(oneLinePixels(textOf(label))));
            } else {
                next.room = ownRoom(*control, c, units_, true);
                next.roomMost = ownRoom(*control, c, units_, false);
            }
            best = next;
            bestGap = gap;
        }
        return best;
    }

    int labelWidthPixels(const LabelPair& pair, int growth) const
    {
        return units_.xPixels(pair.labelMade.width + growth);
    }

    bool allOnOneLine(const Column& column, int growth) const
    {
        return std::all_of(column.pairs.begin(), column.pairs.end(), [&](const LabelPair& pair) {
            return oneLinePixels(textOf(pair.label)) <= labelWidthPixels(pair, growth);
        });
    }

    bool allInLines(const Column& column, int growth, int lines) const
    {
        return std::all_of(column.pairs.begin(), column.pairs.end(), [&](const LabelPair& pair) {
            const QLabel* text = textOf(pair.label);
            const auto height = wrappedPixels(text, labelWidthPixels(pair, growth));
            return height && linesOf(text, *height) <= lines;
        });
    }

    void fitColumn(const Column& column)
    {
        // What every box of the column can give, itself or through its neighbour: keeping two
        // thirds of each box, and keeping only what each box's content needs.
        struct BoxRoom {
            WControl* box;
            int own;
            int ownMost;
            Neighbour next;
        };
        std::vector<BoxRoom> boxes;
        int room = -1;
        int roomMost = -1;
        for (WControl* box : column.boxes) {
            const WRect made = madeAt(*box);
            const BoxRoom r{box, ownRoom(*box, made, units_, true), ownRoom(*box, made, units_, false), neighbourOf(box)};
            boxes.push_back(r);
            const int most = std::max(r.ownMost, r.next.roomMost);
            room = room < 0 ? std::max(r.own, r.next.room) : std::min(room, std::max(r.own, r.next.room));
            roomMost = roomMost < 0 ? most : std::min(roomMost, most);
        }
        room = std::max(0, room);
        roomMost = std::max(room, roomMost);

        int growth = 0;
        while (growth < room && !allOnOneLine(column, growth))
            ++growth;
        if (!allOnOneLine(column, growth)) {
            // Too long for one line: the column grows only as far as two lines need.
            growth = 0;
            while (growth < room && !allInLines(column, growth, kWrappedLines))
                ++growth;
            // Wrapped captions one above the other need more room than their lines have: the
            // boxes give more, down to what their content needs, until the captions clear.
            int wider = growth;
            while (wider < roomMost && wrappedLabelsCollide(column, wider))
                ++wider;
            if (!wrappedLabelsCollide(column, wider))
                growth = wider;
        }
        // Each box gives from its left; one that cannot moves whole, its neighbour giving.
        for (const BoxRoom& r : boxes) {
            changes_[r.box].left += growth;
            const int own = growth > room ? r.ownMost : r.own;
            if (growth > own && r.next.control) {
                changes_[r.box].right += growth;
                changes_[r.next.control].left += growth;
            }
        }
        for (const LabelPair& pair : column.pairs) {
            Change& change = changes_[pair.label];
            const int height = wrappedUnits(pair, growth);
            if (height == 0) {
                // A label that sizes itself to its caption keeps doing so; others take the room.
                if (!(pair.label->GetStyle() & WStyle::AutoSize))
                    change.right += growth;
                continue;
            }
            change.right += growth;
            change.wrappedHeight = height;
            change.top = pair.fieldMade.y;
        }
    }

    // The height in units of the label's caption wrapped at the column's growth; 0 when it
    // fits on one line.
    int wrappedUnits(const LabelPair& pair, int growth) const
    {
        const QLabel* text = textOf(pair.label);
        const int width = labelWidthPixels(pair, growth);
        if (oneLinePixels(text) <= width)
            return 0;
        const int height = wrappedPixels(text, width).value_or(QFontMetrics(text->font()).lineSpacing() * 3);
        return std::max(pair.labelMade.height, units_.yUnits(height));
    }

    // True when a wrapped caption, from the top of its box down, reaches into the label below.
    bool wrappedLabelsCollide(const Column& column, int growth) const
    {
        for (const LabelPair& upper : column.pairs) {
            const int height = wrappedUnits(upper, growth);
            if (height == 0)
                continue;
            for (const LabelPair& lower : column.pairs) {
                if (lower.fieldMade.y <= upper.fieldMade.y)
                    continue;
                const int lowerTop = wrappedUnits(lower, growth) > 0 ? lower.fieldMade.y : lower.labelMade.y;
                if (upper.fieldMade.y + height > lowerTop)
                    return true;
            }
        }
        return false;
    }

    // Every control the fit concerns takes its place; a label that no longer wraps sizes
    // itself to its caption again.
    void place()
    {
        for (auto& [control, change] : changes_) {
            QWidget* widget = control->GetWidget();
            const WRect made = madeAt(*control);
            WRect target{made.x + change.left, made.y, made.width - change.left + change.right, made.height};
            auto* label = dynamic_cast<WLabel*>(control);
            QLabel* text = textOf(control);
            const bool wasWrapped = widget->property(kWrapped).toBool();
            const bool moved = change.left != 0 || change.right != 0;
            if (label && text && change.wrappedHeight > 0) {
                target.height = change.wrappedHeight;
                target.y = change.top;
                widget->setProperty(kWrapped, true);
                text->setWordWrap(true);
                form_.PlaceControl(control, target);
                continue;
            }
            if (label && text && (control->GetStyle() & WStyle::AutoSize)) {
                if (!wasWrapped && !moved && !widget->property(kMovedAside).toBool())
                    continue;
                widget->setProperty(kWrapped, QVariant());
                text->setWordWrap(false);
                form_.PlaceControl(control, target);
                label->SetText(label->GetText());  // sizes it to its caption again
                widget->setProperty(kMovedAside, moved ? QVariant(true) : QVariant());
                continue;
            }
            widget->setProperty(kWrapped, QVariant());
            if (text)
                text->setWordWrap(!(control->GetStyle() & WStyle::AutoSize));
            if (!moved && !wasWrapped && !widget->property(kMovedAside).toBool())
                continue;
            widget->setProperty(kMovedAside, moved ? QVariant(true) : QVariant());
            form_.PlaceControl(control, target);
        }
    }

    WForm& form_;
    Units units_;
    std::vector<WControl*> controls_;
    std::map<WControl*, Change> changes_;
};

}  // namespace

void FitLabelsBesideFields(WForm& form)
{
    QWidget* window = form.GetWidget();
    if (!window)
        return;
    window->setProperty(kFitsLabels, true);
    ColumnFit(form).run();
}

void RefitLabelsAfterFontChange(WForm& form)
{
    if (form.GetWidget() && form.GetWidget()->property(kFitsLabels).toBool())
        FitLabelsBesideFields(form);
}

bool IsLabelWrappedByFit(const QWidget* label)
{
    return label && label->property(kWrapped).toBool();
}

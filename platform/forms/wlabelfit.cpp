// Labels that fit their captions beside their fields.
#include "platform/forms/wlabelfit.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kMadeAt = "rurDialogRectMade";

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

}  // namespace

namespace {

// A label and the field beside it, as both were made.
struct LabelPair {
    WLabel* label;
    WControl* field;
    WRect labelMade;
    WRect fieldMade;
};

// Dialog units the label must grow by to show its text on one line (0 when it fits as made).
int neededGrowth(const LabelPair& pair)
{
    auto* text = qobject_cast<QLabel*>(pair.label->GetWidget());
    WForm* form = pair.label->GetForm();
    const int pixelsPer100 = std::max(1, form->DialogToPixels({0, 0, 100, 0}).width);
    const int textPixels = QFontMetrics(text->font()).horizontalAdvance(text->text()) + 2 * text->margin() + 2;
    const int needed = (textPixels * 100 + pixelsPer100 - 1) / pixelsPer100;
    return std::max(0, needed - pair.labelMade.width);
}

// The most the field may give up on its left: it keeps a third of its width.
int growthLimit(const LabelPair& pair) { return pair.fieldMade.width - pair.fieldMade.width / 3; }

// Grows the label by `growth` units from where it was made; its field gives up as much on its
// left while its right edge stays.
void placePair(const LabelPair& pair, int growth)
{
    WForm* form = pair.label->GetForm();
    if (pair.field->GetDialogRect().x == pair.fieldMade.x + growth)
        return;
    // A label that sizes itself to its caption (no word wrap) keeps doing so; its field moves.
    if (qobject_cast<QLabel*>(pair.label->GetWidget())->wordWrap())
        form->PlaceControl(pair.label, {pair.labelMade.x, pair.labelMade.y, pair.labelMade.width + growth,
                                        pair.labelMade.height});
    form->PlaceControl(pair.field, {pair.fieldMade.x + growth, pair.fieldMade.y, pair.fieldMade.width - growth,
                                    pair.fieldMade.height});
}

bool fittable(WLabel* label, WControl* field)
{
    return label && qobject_cast<QLabel*>(label->GetWidget()) && label->GetForm() && field && field->GetWidget() &&
           label->HasDialogRect() && field->HasDialogRect();
}

}  // namespace

void FitLabelBeside(WLabel* label, WControl* field)
{
    if (!fittable(label, field))
        return;
    const LabelPair pair{label, field, madeAt(*label), madeAt(*field)};
    placePair(pair, std::min(neededGrowth(pair), growthLimit(pair)));
}

void FitLabelsBesideFields(WForm& form)
{
    const std::vector<WControl*> controls = form.GetControls();
    std::vector<LabelPair> pairs;
    for (WControl* control : controls) {
        auto* label = dynamic_cast<WLabel*>(control);
        if (!label || !label->HasDialogRect() || !label->GetWidget())
            continue;
        const WRect l = madeAt(*label);
        // The field begins a few units right of the label, on its line.
        for (WControl* field : controls) {
            if (field == label || dynamic_cast<WLabel*>(field) || !field->HasDialogRect() || !field->GetWidget())
                continue;
            const WRect f = madeAt(*field);
            const int gap = f.x - (l.x + l.width);
            const int middle = f.y + std::min(f.height, 12) / 2;
            if (gap >= 0 && gap <= 6 && middle >= l.y - 2 && middle <= l.y + l.height + 2) {
                if (fittable(label, field))
                    pairs.push_back({label, field, l, f});
                break;
            }
        }
    }
    // Labels made in one column with their fields in one column grow together, so the fields
    // stay in line with each other: by what the longest caption needs, as far as every field
    // of the column can give.
    for (const LabelPair& pair : pairs) {
        int growth = 0;
        int limit = growthLimit(pair);
        for (const LabelPair& other : pairs)
            if (other.labelMade.x == pair.labelMade.x && other.fieldMade.x == pair.fieldMade.x) {
                growth = std::max(growth, neededGrowth(other));
                limit = std::min(limit, growthLimit(other));
            }
        placePair(pair, std::min(growth, limit));
    }
}

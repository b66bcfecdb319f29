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

void FitLabelBeside(WLabel* label, WControl* field)
{
    auto* text = label ? qobject_cast<QLabel*>(label->GetWidget()) : nullptr;
    WForm* form = label ? label->GetForm() : nullptr;
    if (!text || !field || !field->GetWidget() || !form || !label->HasDialogRect() || !field->HasDialogRect())
        return;
    const WRect labelMade = madeAt(*label);
    const WRect fieldMade = madeAt(*field);
    // Pixels of the text on one line, in dialog units (rounded up).
    const int pixelsPer100 = std::max(1, form->DialogToPixels({0, 0, 100, 0}).width);
    const int textPixels = QFontMetrics(text->font()).horizontalAdvance(text->text()) + 2 * text->margin() + 2;
    const int needed = (textPixels * 100 + pixelsPer100 - 1) / pixelsPer100;
    const int gap = fieldMade.x - (labelMade.x + labelMade.width);
    const int fieldRight = fieldMade.x + fieldMade.width;
    const int widest = fieldRight - fieldMade.width / 2 - gap - labelMade.x;
    const int width = std::clamp(needed, labelMade.width, std::max(labelMade.width, widest));
    const int grown = width - labelMade.width;
    if (field->GetDialogRect().x == fieldMade.x + grown)
        return;
    // A label that sizes itself to its caption (no word wrap) keeps doing so; its field moves.
    if (text->wordWrap())
        form->PlaceControl(label, {labelMade.x, labelMade.y, width, labelMade.height});
    form->PlaceControl(field, {fieldMade.x + grown, fieldMade.y, fieldMade.width - grown, fieldMade.height});
}

void FitLabelsBesideFields(WForm& form)
{
    const std::vector<WControl*> controls = form.GetControls();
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
                FitLabelBeside(label, field);
                break;
            }
        }
    }
}

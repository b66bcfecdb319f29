// The settings window: the two print shifts in millimetres, read from the registry when the
// window is made and written back at every close, whichever way it closes. It belongs to the
// main window and so stays above it.
#pragma once

#include "printforms/core/form_registry.h"

#include <QDialog>

#include <cstdint>

class QSpinBox;

namespace formprint {

class FormSettingsWindow : public QDialog {
public:
    FormSettingsWindow(const formcore::FormLog& log, QWidget* parent);

    std::int32_t deltaX() const { return deltaX_; }
    std::int32_t deltaY() const { return deltaY_; }
    QSpinBox* horizontalField() const { return horizontal_; }
    QSpinBox* verticalField() const { return vertical_; }

    // Places the window over `owner`'s centre and shows it without blocking the owner.
    void ShowOver(QWidget* owner);
    // "&Ok": takes the fields' values as the shifts.
    void Confirm();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void writeShifts();

    const formcore::FormLog& log_;
    formcore::FormRegistry registry_;
    std::int32_t deltaX_ = 0;
    std::int32_t deltaY_ = 0;
    QSpinBox* horizontal_ = nullptr;
    QSpinBox* vertical_ = nullptr;
};

// The width a window needs for its whole title in the title bar, beside the bar's icon and buttons.
int TitleBarRoom(const QWidget& window);

// Centres `window` over `owner` and shows it modeless.
void ShowCentredOver(QWidget* window, QWidget* owner);

}  // namespace formprint

// The about window of the form printer: picture, program name and version, where updates and
// help can be had, and an OK button.
#pragma once

#include <QDialog>

namespace formprint {

inline constexpr const char* kProgramVersionText = "rur.form - Version: 1.00";

class FormAboutWindow : public QDialog {
public:
    explicit FormAboutWindow(QWidget* parent);
};

// The program's picture (tool bar, about window, window icon), drawn rather than shipped.
QPixmap ProgramPicture(int size);

}  // namespace formprint

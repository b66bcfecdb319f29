// The settings window with its two shifts.
#include "printforms/form_settings_window.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace formprint {

// Holds the two print shifts and lets the user edit them in a modeless dialog, with two helpers
// that measure a title and centre a window. The shifts live apart from the spin boxes: the
// constructor reads them from the registry, showEvent copies them into the boxes and Confirm
// copies them back. Values typed but not confirmed are therefore replaced at the next show. Ok and
// cancel both end in done, which writes the shifts held at that moment.
int TitleBarRoom(const QWidget& window)
{
    // Title bars draw their caption bold, mostly, beside the window's icon and its buttons.
    QFont title = window.font();
    title.setBold(true);
    constexpr int kIconAndButtons = 120;
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + kIconAndButtons;
}

void ShowCentredOver(QWidget* window, QWidget* owner)
{
    // The size must be settled before it is halved for the centring. An owner centred at 500, 400
    // puts a window of 300 by 200 at 350, 300.
    window->adjustSize();
    if (owner) {
        const QRect frame = owner->frameGeometry();
        window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
}

FormSettingsWindow::FormSettingsWindow(const formcore::FormLog& log, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      log_(log), registry_(log)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(false);
    auto* group = new QGroupBox(QStringLiteral("Verschiebungswerte"), this);
    auto* fields = new QFormLayout(group);
    horizontal_ = new QSpinBox(group);
    vertical_ = new QSpinBox(group);
    for (QSpinBox* field : {horizontal_, vertical_})
        field->setRange(-20, 20);
    horizontal_->setObjectName(QStringLiteral("Horizontal"));
    vertical_->setObjectName(QStringLiteral("Vertikal"));
    fields->addRow(QStringLiteral("Horizontal (mm):"), horizontal_);
    fields->addRow(QStringLiteral("Vertikal (mm):"), vertical_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // The ampersand only marks the shortcut key and is not drawn, so it is left out of the
    // measured width.
    for (QPushButton* button : {ok, cancel})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text().remove('&')) + 24);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed size is the content's: wide enough for the whole title too.
    const QMargins margins = layout->contentsMargins();
    // The layout adds its margins around the group again, so they are taken off here: a title room
    // of 320 with margins of 10 on each side asks for a group of 300.
    group->setMinimumWidth(TitleBarRoom(*this) - margins.left() - margins.right());

    // The shifts count only as a pair: if either value is missing, both start at 0.
    if (registry_.ValueExists("DeltaX") && registry_.ValueExists("DeltaY")) {
        registry_.ReadInteger("DeltaX", deltaX_);
        registry_.ReadInteger("DeltaY", deltaY_);
        log_.Log(formcore::kLogTrace, "TFormSettings.FormCreate", "DeltaX and DeltaY values are present in registry");
    } else {
        log_.Log(formcore::kLogInfo, "TFormSettings.FormCreate", "DeltaX and DeltaY values are not present in registry");
        deltaX_ = 0;
        deltaY_ = 0;
    }
}

void FormSettingsWindow::ShowOver(QWidget* owner)
{
    ShowCentredOver(this, owner);
}

void FormSettingsWindow::showEvent(QShowEvent* event)
{
    // The boxes hold only -20 to 20, so a stored 35 is shown as 20, while deltaX_ keeps 35 until
    // Confirm.
    horizontal_->setValue(deltaX_);
    vertical_->setValue(deltaY_);
    QDialog::showEvent(event);
}

void FormSettingsWindow::Confirm()
{
    deltaX_ = horizontal_->value();
    deltaY_ = vertical_->value();
    log_.Log(formcore::kLogTrace, "TFormSettings.BtnOkClick",
             "DeltaX = " + std::to_string(deltaX_) + ", DeltaY = " + std::to_string(deltaY_));
    // Leads to done, which writes the shifts, so they must be taken from the boxes before this
    // call.
    accept();
}

void FormSettingsWindow::done(int result)
{
    // QDialog passes accept, reject and the title bar's close button through done, so this one
    // call covers them. After a cancel it writes the unchanged shifts.
    writeShifts();
    QDialog::done(result);
}

void FormSettingsWindow::writeShifts()
{
    if (registry_.WriteInteger("DeltaX", deltaX_) && registry_.WriteInteger("DeltaY", deltaY_))
        log_.Log(formcore::kLogTrace, "TFormSettings.FormClose", "Values DeltaX and DeltaY successfully written to registry");
    else
        log_.Log(formcore::kLogError, "TFormSettings.FormClose",
                 "unable to open or create registry key \"\\Software\\rur\\rur.form\"");
}

}  // namespace formprint

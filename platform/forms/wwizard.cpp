// The wizard's buttons: their presses passed on to the design buttons, their enabled and shown
// states by page, and the page-activated event.
#include "platform/forms/wwizard.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wkeyboard.h"

#include <QAbstractButton>
#include <QApplication>

namespace {
std::size_t slot(WWizardButton button) { return static_cast<std::size_t>(button); }
}  // namespace

void WWizard::SetDesignButton(WWizardButton button, WCommandButton* design) { design_[slot(button)] = design; }

void WWizard::pressed(WWizardButton button) {
    if (WCommandButton* design = design_[slot(button)]) design->FireEvent(WEvent::Click);
}

bool WWizard::Next() {
    if (IsLastPage() && !nextOn_) {
        if (!finishOn_) return false;
        Finish();
        return true;
    }
    if (!nextOn_) return false;
    pressed(WWizardButton::Next);
    if (IsLastPage()) {
        EndDialog(1);
        return true;
    }
    return SetActivePage(GetActivePage() + 1);
}

bool WWizard::Back() {
    if (!backOn_ || GetActivePage() <= 0) return false;
    pressed(WWizardButton::Back);
    return SetActivePage(GetActivePage() - 1);
}

void WWizard::Finish() {
    if (!finishOn_) return;
    pressed(WWizardButton::Finish);
    EndDialog(1);
}

void WWizard::Cancel() {
    pressed(WWizardButton::Cancel);
    EndDialog(0);
}

void WWizard::Help() {
    if (withHelp_) pressed(WWizardButton::Help);
}

void WWizard::EnableButton(WWizardButton button, bool on) {
    switch (button) {
    case WWizardButton::Back: backOn_ = on; break;
    case WWizardButton::Next:
        nextOn_ = on;
        if (on) finishOn_ = false;
        break;
    case WWizardButton::Finish:
        finishOn_ = on;
        if (on) nextOn_ = false;
        break;
    default: return;
    }
    showStates();
}

bool WWizard::IsButtonEnabled(WWizardButton button) const {
    switch (button) {
    case WWizardButton::Back: return backOn_;
    case WWizardButton::Next: return nextOn_;
    case WWizardButton::Finish: return finishOn_;
    case WWizardButton::Cancel: return true;
    case WWizardButton::Help: return withHelp_;
    }
    return false;
}

bool WWizard::IsButtonShown(WWizardButton button) const {
    const bool finishShown = finishOn_ || (IsLastPage() && !nextOn_);
    switch (button) {
    case WWizardButton::Back: return GetActivePage() > 0;
    case WWizardButton::Next: return !finishShown;
    case WWizardButton::Finish: return finishShown;
    case WWizardButton::Cancel: return true;
    case WWizardButton::Help: return withHelp_;
    }
    return false;
}

QAbstractButton* WWizard::GetSheetButton(WWizardButton button) const { return sheet_[slot(button)]; }

// Enter presses the button that stands in Next's place: Finish where it is shown, else Next.
bool WWizard::pressDefaultButton() {
    if (IsButtonShown(WWizardButton::Finish)) Finish();
    else Next();
    return true;
}

// A page opens with a control focused: the focus stays on a control of the page; a page whose
// first control is a box to type into opens in it, so what is typed at once goes there; else
// the focus stays on a shown and enabled button of the sheet, else it goes to the page's first
// control, else to the button that moves on, else to any button left.
void WWizard::focusPage() {
    WModelessDialog* page = GetPage(GetActivePage());
    QWidget* pageWidget = page ? page->GetWidget() : nullptr;
    QWidget* window = GetWidget();
    if (!pageWidget || !window) return;
    QWidget* focus = window->focusWidget();
    const auto usable = [window](const QWidget* widget) {
        return widget && widget->isEnabled() && widget->isVisibleTo(window) &&
               (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    };
    if (usable(focus) && pageWidget->isAncestorOf(focus)) return;
    if (QWidget* first = wkeys::FirstTabStopIn(pageWidget); first && wkeys::IsTypingBox(first)) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (usable(focus)) {
        for (const QAbstractButton* button : sheet_)
            if (button && button == focus) return;
    }
    if (wkeys::FocusFirstIn(pageWidget)) return;
    for (const WWizardButton button : {WWizardButton::Next, WWizardButton::Finish, WWizardButton::Back,
                                       WWizardButton::Help, WWizardButton::Cancel}) {
        QAbstractButton* shown = sheet_[slot(button)];
        if (shown && IsButtonShown(button) && IsButtonEnabled(button)) {
            shown->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// A button that goes away or is disabled while it has the focus hands it to the button that
// moves on (Next, or Finish in its place), else to the current page; never on to Cancel, which
// the next Enter would press.
void WWizard::showStates() {
    const QWidget* focus = QApplication::focusWidget();
    bool focusLeaves = false;
    for (const WWizardButton button : {WWizardButton::Back, WWizardButton::Next, WWizardButton::Finish,
                                       WWizardButton::Cancel, WWizardButton::Help}) {
        const QAbstractButton* shown = sheet_[slot(button)];
        if (shown && shown == focus && !(IsButtonShown(button) && IsButtonEnabled(button))) focusLeaves = true;
    }
    if (focusLeaves) {
        QAbstractButton* next = nullptr;
        for (const WWizardButton button : {WWizardButton::Next, WWizardButton::Finish})
            if (sheet_[slot(button)] && IsButtonShown(button) && IsButtonEnabled(button)) next = sheet_[slot(button)];
        if (next) {
            next->setVisible(true);
            next->setEnabled(true);
            next->setFocus(Qt::OtherFocusReason);
        } else if (WModelessDialog* page = GetPage(GetActivePage()); page && page->GetWidget()) {
            wkeys::FocusFirstIn(page->GetWidget());
        }
    }
    for (const WWizardButton button : {WWizardButton::Back, WWizardButton::Next, WWizardButton::Finish,
                                       WWizardButton::Cancel, WWizardButton::Help}) {
        QAbstractButton* shown = sheet_[slot(button)];
        if (!shown) continue;
        shown->setVisible(IsButtonShown(button));
        shown->setEnabled(IsButtonEnabled(button));
    }
}

void WWizard::windowCreated() {
    sheet_ = {};  // the buttons of an earlier run went with its window
    shownPage_ = -1;
    WPropertySheet::windowCreated();
}

void WWizard::pageShown() {
    if (buttonRow() && !sheet_[slot(WWizardButton::Cancel)]) {
        sheet_[slot(WWizardButton::Back)] = addButton(texts_.back.c_str(), [this] { Back(); });
        sheet_[slot(WWizardButton::Next)] = addButton(texts_.next.c_str(), [this] { Next(); });
        sheet_[slot(WWizardButton::Finish)] = addButton(texts_.finish.c_str(), [this] { Finish(); });
        sheet_[slot(WWizardButton::Cancel)] = addButton(texts_.cancel.c_str(), [this] { Cancel(); });
        if (withHelp_) sheet_[slot(WWizardButton::Help)] = addButton(texts_.help.c_str(), [this] { Help(); });
    }
    // The current page's title is the wizard's caption; a page without one keeps the caption.
    if (const std::string title = GetPageCaption(GetActivePage()); !title.empty()) SetText(title);
    backOn_ = GetActivePage() > 0;
    nextOn_ = !IsLastPage();
    finishOn_ = IsLastPage();
    showStates();
    WPageChangeEventData data;
    data.from = shownPage_;
    data.to = GetActivePage();
    shownPage_ = data.to;
    FireEvent(WEvent::PageActivate, &data);
    focusPage();
}

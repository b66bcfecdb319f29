// The search terms' view of the window controls: a text box, a drop-down list and a check box or
// option button seen as TermControl, so that a term reads and writes its control and learns of
// its changes. An adapter lives no longer than its control: the form drops its adapters before
// it destroys its controls.
#pragma once

#include "platform/forms/wobject.h"
#include "search/terms/term_controls.h"

class WCheckBox;
class WComboBox;
class WTextBox;

class WindowTextControl : public TextControl, public WObject {
public:
    explicit WindowTextControl(WTextBox* box);
    ~WindowTextControl() override;
    std::string GetText() const override;
    // The box reports the change itself.
    void SetText(const std::string& text) override;

private:
    bool Changed(WObject* source, WEventData* data);
    WTextBox* box_;
};

class WindowListControl : public ListControl, public WObject {
public:
    explicit WindowListControl(WComboBox* combo);
    ~WindowListControl() override;
    int GetSelectedIndex() const override;
    void SetSelectedIndex(int index) override;
    int GetCount() const override;
    std::int64_t GetItemKey(int index) const override;
    std::string GetItemText(int index) const override;

private:
    bool Changed(WObject* source, WEventData* data);
    WComboBox* combo_;
};

class WindowCheckControl : public CheckControl, public WObject {
public:
    explicit WindowCheckControl(WCheckBox* box);
    ~WindowCheckControl() override;
    bool IsChecked() const override;
    void SetChecked(bool checked) override;

private:
    bool Changed(WObject* source, WEventData* data);
    WCheckBox* box_;
};

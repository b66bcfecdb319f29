// What a search term needs of its input control, without any window: the value it reads and
// writes, and two notices, "the control changed" (text change, selection change, click) and
// "the control is gone" (its destroy event). The window layer adapts its text boxes, combo
// boxes, check boxes and option buttons to these interfaces; the plain controls below hold
// their value in memory, for window-free users and tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TermControl {
public:
    // Told of the control's changes and of its end; a watcher must not outlive its
    // registration (it removes itself when it ends first).
    class Watcher {
    public:
        virtual void ControlChanged(TermControl* control) = 0;
        virtual void ControlDestroyed(TermControl* control) = 0;

    protected:
        ~Watcher() = default;
    };

    TermControl() = default;
    virtual ~TermControl();  // tells every watcher that the control is gone
    TermControl(const TermControl&) = delete;
    TermControl& operator=(const TermControl&) = delete;

    void AddWatcher(Watcher* watcher);
    void RemoveWatcher(Watcher* watcher);

    // Called by the control (or its adapter) whenever its value changed, by the user or by code.
    void NotifyChanged();

private:
    std::vector<Watcher*> watchers_;
};

// A text box or a masked text box (whose text comes without the mask's literals).
class TextControl : public TermControl {
public:
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// A drop-down list whose items carry the key of their list row.
class ListControl : public TermControl {
public:
    virtual int GetSelectedIndex() const = 0;  // -1 when no item is chosen
    virtual void SetSelectedIndex(int index) = 0;  // -1 chooses none
    virtual int GetCount() const = 0;
    virtual std::int64_t GetItemKey(int index) const = 0;
    virtual std::string GetItemText(int index) const = 0;
};

// A check box or an option button.
class CheckControl : public TermControl {
public:
    virtual bool IsChecked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

class PlainTextControl : public TextControl {
public:
    explicit PlainTextControl(std::string text = {}) : text_(std::move(text)) {}
    std::string GetText() const override { return text_; }
    void SetText(const std::string& text) override;

private:
    std::string text_;
};

class PlainListControl : public ListControl {
public:
    struct Item {
        std::int64_t key = 0;
        std::string text;
    };
    explicit PlainListControl(std::vector<Item> items = {}) : items_(std::move(items)) {}
    int GetSelectedIndex() const override { return selected_; }
    void SetSelectedIndex(int index) override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    std::int64_t GetItemKey(int index) const override;
    std::string GetItemText(int index) const override;

private:
    std::vector<Item> items_;
    int selected_ = -1;
};

class PlainCheckControl : public CheckControl {
public:
    explicit PlainCheckControl(bool checked = false) : checked_(checked) {}
    bool IsChecked() const override { return checked_; }
    void SetChecked(bool checked) override;

private:
    bool checked_;
};

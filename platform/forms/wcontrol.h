// WControl: a child control of a form, with its dialog id, style, resize rule, data-binding
// properties and context menu. The simple controls (labels, buttons, check and option boxes,
// frames, picture boxes, progress bars) are declared here too.
#pragma once

#include "platform/forms/wgraphics.h"
#include "platform/forms/wwindow.h"

#include <string>

class QWidget;
class WForm;
class WPopupMenu;

// Style flags of controls, as a generated base lists them.
namespace WStyle {
inline constexpr unsigned Hidden = 1u << 0;      // not visible at creation
inline constexpr unsigned Disabled = 1u << 1;
inline constexpr unsigned NoTabStop = 1u << 2;   // skipped by the Tab key
inline constexpr unsigned Border = 1u << 3;
inline constexpr unsigned ReadOnly = 1u << 4;
inline constexpr unsigned MultiLine = 1u << 5;  // text boxes: several lines; list boxes: long items wrap
inline constexpr unsigned Password = 1u << 6;
inline constexpr unsigned AutoSize = 1u << 7;    // sizes itself to its caption
inline constexpr unsigned AlignRight = 1u << 8;
inline constexpr unsigned AlignCenter = 1u << 9;
inline constexpr unsigned Flat = 1u << 10;
inline constexpr unsigned DefaultButton = 1u << 11;  // Enter clicks it unless a button has the focus
inline constexpr unsigned Checked = 1u << 12;    // check and option boxes: checked at creation
inline constexpr unsigned Sorted = 1u << 13;     // list and combo boxes keep their items sorted
inline constexpr unsigned VScroll = 1u << 14;
inline constexpr unsigned WantReturn = 1u << 16; // Enter inserts a line break
inline constexpr unsigned IconView = 1u << 17;   // list views: icons instead of report rows
inline constexpr unsigned SingleSelection = 1u << 18;
inline constexpr unsigned MultiLineCaption = 1u << 19;
inline constexpr unsigned CancelButton = 1u << 20;   // Escape and the close box press it
}  // namespace WStyle

// The two texts a generated base gives an editable control for the page's own saving.
struct WBindingTexts {
    std::string column{};      // the column the page's UPDATE writes
    std::string personMark{};  // "1": a column of the default person's row
};

class WControl : public WWindow {
public:
    ~WControl() override;

    // Creates the control's window as a child of the form's client area; the place is in pixels.
    bool Create(WForm* parent, int id, const WRect& rect, unsigned style = 0, const std::string& text = {});

    WForm* GetForm() const { return form_; }
    int GetId() const { return id_; }
    unsigned GetStyle() const { return style_; }

    void SetName(std::string name) override;

    void SetResizeRule(const WResizeRule& rule) { resize_ = rule; }
    const WResizeRule& GetResizeRule() const { return resize_; }
    // Records the current place as the one the resize rule starts from.
    void MarkOriginalPlace() { original_ = GetRect(); }
    void SetRect(const WRect& rect) override;
    // Follows a change of the form's client size since the original place was recorded. A
    // control that sizes itself to its caption only moves; its size stays that of its caption.
    void ApplyResize(int dx, int dy);

    // The place in dialog units the control was designed with; the form places the control
    // anew from it when the form's font, and with it the dialog unit, changes.
    void SetDialogRect(const WRect& dialogUnits) { dialogRect_ = dialogUnits; hasDialogRect_ = true; }
    bool HasDialogRect() const { return hasDialogRect_; }
    const WRect& GetDialogRect() const { return dialogRect_; }

    // The display binding: query name and column whose value the control shows.
    void SetDataBinding(std::string queryName, std::string column);
    const std::string& GetDataSource() const { return dataSource_; }
    const std::string& GetDataColumn() const { return dataColumn_; }
    void SetBindingTexts(WBindingTexts texts) { bindingTexts_ = std::move(texts); }
    const WBindingTexts& GetBindingTexts() const { return bindingTexts_; }
    void ClearBindingTexts() { bindingTexts_ = {}; }

    // Context menu: opens on a right click, the Menu key or Shift+F10 when no handler of event 45
    // returned true.
    void SetContextMenu(WPopupMenu* menu);
    WPopupMenu* GetContextMenu() const { return contextMenu_; }
    // Opens the context menu below the control (a left click that should act like a right one).
    bool OpenContextMenu();

    // Saves the edit pending in the control that has the focus, before a command runs that the
    // user chose without leaving it (a menu command): the control is left and entered again,
    // raising LostFocus and GotFocus, and keeps the focus.
    static void SaveFocusedEdit();

protected:
    WControl() = default;
    // Builds the Qt widget and connects its signals; `parent` is the form's client area.
    virtual QWidget* createWidget(QWidget* parent, unsigned style) = 0;
    bool widgetEvent(QWidget* target, QEvent* event) override;
    // The widget that receives mouse events, when it differs from the control's widget.
    virtual QWidget* mouseWidget() const { return nullptr; }
    // The place the control takes for a requested one (a combo box's requested height is
    // that of its open list; the closed box keeps its natural height).
    virtual WRect placeFor(const WRect& requested) const { return requested; }
    // A control with the AutoSize style takes the size its caption needs in its current font,
    // keeping its place; the resize rule starts from that size from then on. The form calls it
    // when its own font, handed down to the control, changes.
    void fitToCaption();
    void fontChanged(const WFont& previous) override;

private:
    friend class WForm;
    WForm* form_ = nullptr;
    int id_ = 0;
    unsigned style_ = 0;
    WResizeRule resize_;
    WRect original_;
    WRect dialogRect_;
    bool hasDialogRect_ = false;
    std::string dataSource_, dataColumn_;
    WBindingTexts bindingTexts_;
    WPopupMenu* contextMenu_ = nullptr;
};

class WLabel : public WControl {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void SetTextColor(int r, int g, int b);

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

class WCommandButton : public WControl {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void SetTextColor(int r, int g, int b);
    void Click();  // as if the user clicked it
    // When the button shows no picture: the desktop theme's icon of that name (if given and
    // the theme has it), else the style's standard picture, so the button shows what it does.
    void SetMissingPicture(WStandardPicture standard, const char* themeIcon = nullptr);

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};


// A button that shows one picture and no text; its tip names it.
class WPictureButton : public WCommandButton {
public:
    void SetIcon(const WIcon& icon);
    void SetBitmap(const WBitmap& bitmap);
    // Pressed by Alt and a letter of its tip, chosen in a dialog with the other key letters so
    // that none clash; the tip then names the key ("Suche speichern (Alt+C)").
    void SetKeyLetterFromTip();
};

class WCheckBox : public WControl {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void SetChecked(bool on);  // raises no click event
    bool GetChecked() const;
    void Click();              // toggles and raises the click event, as a user's click

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

class WOptionButton : public WCheckBox {
protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

// A border drawn around a group of controls, with an optional title.
class WFrame : public WControl {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

class WPictureBox : public WControl {
public:
    void SetBitmap(const WBitmap& bitmap);
    void SetIcon(const WIcon& icon);
    bool HasPicture() const;

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

class WProgressBar : public WControl {
public:
    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    int GetPosition() const;

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
};

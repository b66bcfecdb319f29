// WWindow: what forms and controls share — the Qt widget behind them, text, font, tool tip,
// enabled and visible state, focus and place — and the private hook that turns the widget's
// Qt events into the numbered events of the class library.
#pragma once

#include "platform/forms/wfont.h"
#include "platform/forms/wgeometry.h"
#include "platform/forms/wobject.h"

#include <memory>
#include <string>

class QEvent;
class QWidget;

class WWindow : public WObject {
public:
    WWindow();
    ~WWindow() override;

    // The Qt widget, for the window library's own files (null before creation and once the
    // widget is gone).
    QWidget* GetWidget() const;
    bool IsValid() const { return GetWidget() != nullptr; }

    virtual void SetText(const std::string& text);
    virtual std::string GetText() const;

    void Enable(bool on = true);
    void Disable() { Enable(false); }
    bool IsEnabled() const;
    void Show(bool on = true);
    void Hide() { Show(false); }
    bool IsVisible() const;  // shown by its own flag, whether or not its parent is
    bool IsMinimized() const;
    bool IsMaximized() const;
    // Puts the window below its siblings.
    void Lower();
    bool SetFocus();
    bool HasFocus() const;

    bool SetFont(const WFont& font);
    bool SetFont(const std::string& fontText) { return SetFont(WFont(fontText)); }
    const WFont& GetFont() const { return font_; }
    void SetToolTip(const std::string& text);
    std::string GetToolTip() const;

    // Place in pixels, relative to the parent's client area.
    virtual void SetRect(const WRect& rect);
    WRect GetRect() const;
    // The work area (without task bars) of the screen the window is on, or of the primary
    // screen; empty without a screen.
    WRect GetScreenWorkArea() const;
    // A top-level window's place with the frame the window system draws around it (before the
    // frame is known: the place of the window itself).
    WRect GetFrameRect() const;
    // Moves a top-level window so that the top left corner of its frame stands there.
    void MoveFrameTo(int x, int y);
    // A top-level window fills the work area of its screen, or comes back from that.
    void SetMaximized(bool on);
    void Invalidate();
    void Update();

    // Help context id, kept for the help call.
    void SetHelpContext(int id) { helpContext_ = id; }
    int GetHelpContext() const { return helpContext_; }

protected:
    // Attaches the widget (owned by this object unless a Qt parent deletes it first) and
    // installs the event hook on it and on `also` (a scroll area's viewport, for example).
    void attachWidget(QWidget* widget, QWidget* also = nullptr);
    void deleteWidget();
    // Called for every Qt event of the hooked widgets; true consumes the event.
    virtual bool widgetEvent(QWidget* target, QEvent* event);
    // Called after SetFont gave the window a new font; `previous` is the font it had before.
    virtual void fontChanged(const WFont& previous) { (void)previous; }

private:
    class Hook;
    friend class Hook;
    struct WidgetRef;  // follows the widget, which Qt may delete first
    std::unique_ptr<WidgetRef> widget_;
    std::unique_ptr<Hook> hook_;
    WFont font_;
    int helpContext_ = 0;
};

// Windows virtual-key number of a Qt key (letters and digits as their upper-case character).
int VirtualKeyOfQtKey(int qtKey);

// Forms: WForm (a top-level window), WModelessDialog (a child form, such as a tab page) and
// WDialog (a modal dialog whose Create returns the end value). A form raises Create (87)
// after its window exists, Close (84) on a close request, Destroy (88) when its window goes,
// and User (83) for user events posted to it from any thread.
#pragma once

#include "platform/forms/wcontrol.h"
#include "platform/forms/wwindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;
class QObject;
class QWidget;
class WCommandButton;
class WIcon;
class WMenu;

// What the dialog resource of a form says about the form itself.
// How a top-level window is framed.
enum class WFormFrame {
    Normal,
    Splash,       // no frame at all: a start-up picture
    CaptionOnly,  // a caption bar without system menu or close box
};

struct WFormResource {
    std::string caption;
    WRect dialogRect;              // place and client size in dialog units
    std::string font = "8.MS Sans Serif";
    bool hidden = false;           // not shown at creation
    bool sizable = true;
    WFormFrame frame = WFormFrame::Normal;  // top-level windows only
    bool applicationModal = false;  // while shown, input to the program's other windows waits
    int backgroundColor = -1;       // 0xRRGGBB; -1: the style's
};

class WForm : public WWindow {
public:
    WForm();
    ~WForm() override;

    void SetFormResource(const WFormResource& resource) { resource_ = resource; }
    const WFormResource& GetFormResource() const { return resource_; }

    // Creates the window (owned by `owner` when given), raises Create and shows it unless the
    // resource says hidden. False when the window exists already.
    bool Create(WForm* owner = nullptr);
    bool IsCreated() const { return GetWidget() != nullptr; }

    // A close request: QueryClose (a handler may cancel), then the Close chain; when no Close
    // handler returns true the window is destroyed. True when the window is gone.
    bool Close();
    // Asks for Close from the message loop; safe from any thread. False when there is no window.
    bool PostClose();
    // Raises Destroy, frees the controls the form owns and removes the window.
    virtual bool Destroy();

    // The widget controls are placed in; below the menu bar of a top-level form.
    QWidget* GetClientWidget() const;
    WDialogBaseUnits GetBaseUnits() const;
    WRect DialogToPixels(const WRect& dialogUnits) const;
    void SetClientSize(int width, int height);  // pixels
    WRect GetClientRect() const;
    // Gives a control of the form a new place in dialog units, kept through later changes of
    // the font; the form's present size applies to it as its resize rule says.
    void PlaceControl(WControl* control, const WRect& dialogUnits);
    void SetMinimumSize(int width, int height);  // pixels of the whole window
    void SetIcon(const WIcon& icon);
    void SetTopMost(bool on);
    void BringToForeground();
    // Centres the window over the owner's window, inside the work area of that screen; nothing
    // when either window is missing or the owner's is not shown.
    void CenterOver(const WWindow* owner);

    // Menu bar; returns the one it replaces (which stays alive, owned by its creator).
    WMenu* SetMenu(WMenu* menu);
    WMenu* GetMenu() const { return menu_; }

    // Controls, in dialog-id order.
    std::vector<WControl*> GetControls() const;
    WControl* FindControl(int id) const;
    WControl* FindControl(const std::string& name) const;
    // Puts the controls into tab order by their dialog ids.
    void SetControlOrder();
    // Puts the given controls into tab order one after the other, from the first on (which
    // keeps its place); the others keep theirs.
    void SetTabOrder(const std::vector<WControl*>& order);
    // The button Enter presses when no button has the focus (a hidden one catches Enter and
    // does nothing).
    void SetDefaultButton(WCommandButton* button) { defaultButton_ = button; }
    WCommandButton* GetDefaultButton() const { return defaultButton_; }
    // The button Escape and the close box press, so that they do what it does (a question
    // before the form closes, a message); while it is disabled they do nothing. A form without
    // one is asked to close.
    void SetCancelButton(WCommandButton* button) { cancelButton_ = button; }
    WCommandButton* GetCancelButton() const { return cancelButton_; }

    // Ownership of controls made by a generated base: freed by DestroyControls or the destructor.
    // `clearMember` empties the member that points at the control when it is freed.
    WControl* AdoptControl(std::unique_ptr<WControl> control, std::function<void()> clearMember = {});
    void DestroyControls();

    // Runs the menu command as if chosen from the menu: the item's Click chain, then the
    // form's Command event. True when a handler took it.
    bool ExecuteCommand(int id, int notifyCode = 0);
    // While the window is active, the key (a virtual key: a letter, a digit or F1..F24) runs
    // the command as ExecuteCommand(id, 1) does. False without a window or for another key.
    bool AddAccelerator(int virtualKey, int id);

    // Internal: the controls report their creation and end, menus their end.
    void registerControl(WControl* control);
    void unregisterControl(WControl* control);
    void menuGone(WMenu* menu);
    void menuAdopted(WMenu* menu);

protected:
    // Makes the window; WDialog makes a modal dialog window instead.
    virtual QWidget* createWindow(QWidget* parent);
    bool widgetEvent(QWidget* target, QEvent* event) override;
    bool createCommon(QWidget* parentWidget, QWidget* ownerWidget, bool show);
    // What happens when no Close handler takes a close request.
    virtual void defaultClose();
    void releaseWindow(bool raiseDestroy);
    // Runs after the window exists and before the Create event (sheets build their frame here).
    virtual void windowCreated() {}
    // Before the first showing: a window whose resource gives no place is centred over its
    // owner's window (the screen when it has none or that is not shown), unless a Create
    // handler has placed it.
    void placeWindow();
    // A new font of the form changes its dialog unit: the controls are placed anew (see wform.cpp).
    void fontChanged(const WFont& previous) override;
    // Enter with no button focused: presses the default button; false when the form has none
    // and the key goes on to the form around it. A sheet presses its own buttons.
    virtual bool pressDefaultButton();
    virtual bool hasDefaultButton() const;

private:
    friend bool PostUserEvent(WForm*, int, WUserData&);
    friend bool PostDropFiles(WForm*, const std::string&);
    friend class UserEventSink;
    friend class WModelessDialog;
    void clientResized(int width, int height);
    bool formKey(QKeyEvent* key);
    // Escape or the close box: the cancel button's click, else a close request.
    void closeByUser();

    WFormResource resource_;
    WDialogBaseUnits baseUnits_;
    WMenu* menu_ = nullptr;
    std::vector<WMenu*> menus_;  // every bar this form has shown, so each can forget the form
    std::vector<WControl*> controls_;
    struct Owned {
        std::unique_ptr<WControl> control;
        std::function<void()> clearMember;
    };
    std::vector<Owned> owned_;
    WCommandButton* defaultButton_ = nullptr;
    WCommandButton* cancelButton_ = nullptr;
    int originalClientWidth_ = -1, originalClientHeight_ = -1;
    bool centreOnShow_ = false;
    struct WindowRefs;  // client and owner widgets (Qt may delete them first), first place
    std::unique_ptr<WindowRefs> qt_;
    QObject* sink_ = nullptr;  // receives posted user events and close requests
    bool closing_ = false;
    WForm* parentForm_ = nullptr;
    std::vector<WForm*> childForms_;
};

// A child form: a tab page or a panel inside another form.
class WModelessDialog : public WForm {
public:
    // Creates the window as a child of the parent window (a form or a tab control).
    bool Create(WWindow* parent);
};

// A modal dialog. Create runs until EndDialog and returns the value given to it; a close
// request (close box or Escape without a cancel button, PostClose) that no Close handler takes
// ends it with 0.
class WDialog : public WForm {
public:
    // Runs the dialog modally; -1 when its window cannot be made.
    int Create(WForm* owner = nullptr);
    // While the dialog runs, ends it with its current end value; the window goes when Create returns.
    bool Destroy() override;
    void EndDialog(int value);
    int GetEndValue() const { return endValue_; }
    bool IsRunning() const { return running_; }

protected:
    QWidget* createWindow(QWidget* parent) override;
    void defaultClose() override;

private:
    int endValue_ = 0;
    bool running_ = false;
    bool endRequested_ = false;
};

// Posts user event `number` to the form; the handlers of event 83 receive a WUserEventData.
// On success the data goes with the event (freed with it unless a handler releases it); on
// failure (no such form or no window) it stays with the caller. Safe from any thread.
bool PostUserEvent(WForm* form, int number, WUserData& data);
bool PostUserEvent(WForm* form, int number, std::intptr_t value = 0);
// Posts the form's DropFiles event for one file; it is raised from the event loop later. False
// for an empty name or a form without window.
bool PostDropFiles(WForm* form, const std::string& file);
template <class T>
bool PostUserEvent(WForm* form, int number, std::unique_ptr<T>& object) {
    WUserData data(std::move(object));
    if (PostUserEvent(form, number, data)) return true;
    object = data.Release<T>();
    return false;
}

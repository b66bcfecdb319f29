// The numbered events of the class library, the data each event carries, and the handler
// type. A handler receives (receiver, source object, event data) and returns true to end the
// chain of handlers of that event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

class WObject;

namespace WEvent {
// Numbers the programs have always used; the forms' handler tables are written against them.
inline constexpr int GotFocus = 4;
inline constexpr int LostFocus = 5;
inline constexpr int TextChanged = 21;
inline constexpr int Click = 30;
inline constexpr int DoubleClick = 34;
inline constexpr int SelectionChanged = 41;
inline constexpr int ContextMenu = 45;
inline constexpr int User = 83;
inline constexpr int Close = 84;
inline constexpr int Create = 87;
inline constexpr int Destroy = 88;
inline constexpr int PopupMenuInit = 96;
inline constexpr int ListFilled = 113;
inline constexpr int FileTypeChange = 135;
// Events without a number of their own in the programs' tables; placed apart from the above.
inline constexpr int KeyDown = 200;
inline constexpr int KeyUp = 201;
inline constexpr int Size = 202;
inline constexpr int Show = 203;
inline constexpr int Hide = 204;
inline constexpr int Timer = 205;
inline constexpr int Command = 206;
inline constexpr int MenuInit = 207;
inline constexpr int Help = 208;
inline constexpr int DropFiles = 209;
inline constexpr int QueryClose = 210;
inline constexpr int Select = 211;       // a grid or list view row became current
inline constexpr int PageChange = 212;   // a property sheet or wizard is about to change page
inline constexpr int PageActivate = 213; // a wizard's page has become current
inline constexpr int AppStart = 220;
inline constexpr int AppRun = 221;
inline constexpr int AppEnd = 222;
}  // namespace WEvent

// Base of all event data. `event` is the number the handler was called for.
struct WEventData {
    int event = 0;
    virtual ~WEventData() = default;
};

// LostFocus: whether the user left the control (a click elsewhere, Tab, a mnemonic), or the focus
// went otherwise (another window opened over it, the program's own move, a command that saves
// the control's edit).
struct WFocusEventData : WEventData {
    bool byUser = true;
};

// True unless the data tells of a focus move the user did not cause.
inline bool ByUser(const WEventData* data)
{
    const auto* focus = dynamic_cast<const WFocusEventData*>(data);
    return !focus || focus->byUser;
}

// SelectionChanged of a control that is moved both by keys and by the mouse (a month calendar, a
// drop-down list): whether a key press made the change, so the focus may stay where the keys go.
// A drop-down list counts the wheel turned over its closed box as keys: both step through the
// entries, while a click or Enter in its open list picks one.
struct WSelectionEventData : WEventData {
    bool byKey = false;
};

// True when the data tells of a change a key press made.
inline bool ByKey(const WEventData* data)
{
    const auto* selection = dynamic_cast<const WSelectionEventData*>(data);
    return selection && selection->byKey;
}

// Start, run and end of the application: a start handler may set abort to skip the run event.
struct WApplicationEventData : WEventData {
    bool abort = false;
    int exitCode = 0;
};

// Key codes are Windows virtual-key numbers (9 Tab, 13 Enter, 27 Escape, 46 Delete, 112 F1).
struct WKeyEventData : WEventData {
    int key = 0;
    bool shift = false, control = false, alt = false;
    bool repeat = false;  // a key-down sent again while the key is held
    std::string text;     // the characters the key types (UTF-8); empty for keys that type none
};

struct WSizeEventData : WEventData {
    int width = 0, height = 0;  // new client size in pixels
};

// Mouse position in the control's own pixels; for grids also the cell (row -1 is the title row).
struct WMouseEventData : WEventData {
    int x = 0, y = 0;
    int row = -1, column = -1;
};

struct WCommandEventData : WEventData {
    int id = 0;
    int notifyCode = 0;  // 0 for menus, 1 for accelerators
};

struct WFileTypeEventData : WEventData {
    int filterIndex = 1;  // 1-based
};

// PageChange and PageActivate; `from` is -1 when the first page becomes current.
struct WPageChangeEventData : WEventData {
    int from = -1, to = -1;
    bool cancel = false;  // a handler sets it to keep the current page
};

struct WQueryCloseEventData : WEventData {
    bool cancel = false;  // a handler sets it to keep the window open
};

struct WDropFilesEventData : WEventData {
    std::vector<std::string> files;
};

// What a user event carries: nothing, a plain number, or one heap object of any type. The
// object is freed with the event unless the receiver takes it with Release.
class WUserData {
public:
    WUserData() = default;
    explicit WUserData(std::intptr_t value) : value_(value) {}
    template <class T>
    explicit WUserData(std::unique_ptr<T> object)
        : object_(object.release(), [](void* p) { delete static_cast<T*>(p); }),
          type_(typeid(T)) {}

    std::intptr_t GetValue() const { return value_; }
    bool HasObject() const { return object_ != nullptr; }
    // The carried object when it has type T, else null.
    template <class T>
    T* Get() const { return type_ == typeid(T) ? static_cast<T*>(object_.get()) : nullptr; }
    // Takes the carried object out; it is no longer freed with the event.
    template <class T>
    std::unique_ptr<T> Release() {
        if (type_ != typeid(T)) return nullptr;
        type_ = typeid(void);
        return std::unique_ptr<T>(static_cast<T*>(object_.release()));
    }

private:
    std::intptr_t value_ = 0;
    std::unique_ptr<void, void (*)(void*)> object_{nullptr, [](void*) {}};
    std::type_index type_ = typeid(void);
};

struct WUserEventData : WEventData {
    int number = 0;  // the program's user event number (100, 113, ...)
    WUserData data;
};

using WEventHandler = std::function<bool(WObject* receiver, WObject* source, WEventData* data)>;

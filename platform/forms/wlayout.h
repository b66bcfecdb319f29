// The declarative control table of generated form bases: one entry per control with its
// kind (the type of its member), dialog id, member, place in dialog units, style, text, font,
// data binding and resize rule. CreateControls builds them on a form, names each after its
// member, places it by the form's dialog units and puts the controls into tab order by id.
//
//   CreateControls(this, {
//       {.slot = W_MEMBER(tb_address_companyname), .id = 122, .rect = {60, 40, 120, 12},
//        .binding = {"AddressForm::query_address_display", "COMPANYNAME", {"companyname", "0"}},
//        .textLimit = 64, .resize = {0, 0, 50, 0}},
//   });
#pragma once

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgeometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class WForm;

// Which control an entry makes and which member of the form points at it.
class WControlSlot {
public:
    // `name` may carry the expression the member was written with ("this->tb_x"); the part
    // after the last '.', '>' or ':' is the name.
    template <class T>
    WControlSlot(T** member, const char* name)
        : name_(memberName(name)),
          make_([] { return std::unique_ptr<WControl>(new T); }),
          set_([member](WControl* c) { *member = c ? static_cast<T*>(c) : nullptr; }) {}

    // A control the form keeps no member for (a label set once, for example).
    template <class T>
    static WControlSlot Named(const char* name) {
        WControlSlot slot;
        slot.name_ = name;
        slot.make_ = [] { return std::unique_ptr<WControl>(new T); };
        return slot;
    }

    const std::string& GetName() const { return name_; }
    std::unique_ptr<WControl> Make() const { return make_ ? make_() : nullptr; }
    void Set(WControl* control) const {
        if (set_) set_(control);
    }

private:
    WControlSlot() = default;
    static std::string memberName(const std::string& text) {
        auto cut = text.find_last_of(".>:");
        return cut == std::string::npos ? text : text.substr(cut + 1);
    }
    std::string name_;
    std::function<std::unique_ptr<WControl>()> make_;
    std::function<void(WControl*)> set_;
};

#define W_MEMBER(member) WControlSlot(&member, #member)

// The display binding of an entry and the two texts the page's own saving reads.
struct WEntryBinding {
    std::string query{};     // "AddressForm::query_address_display"
    std::string column{};    // "COMPANYNAME"
    WBindingTexts texts{};   // saved column and person mark
};

struct WControlEntry {
    WControlSlot slot;
    int id = 0;
    WRect rect{};               // dialog units
    unsigned style = 0;         // WStyle flags
    std::string text{};
    std::string font{};           // "8.MS Sans Serif.Bold"; empty: the form's font
    WEntryBinding binding{};
    std::string listQuery{};      // combo boxes: the list query's name
    std::string listColumns{};    // "TITLEID;TITLETEXT"
    int textLimit = 0;          // text boxes
    std::string mask{};           // masked text boxes
    std::string picture{};        // picture buttons and boxes: an image file
    int helpContext = 0;
    WResizeRule resize{};
};

// Creates the table's controls on the form (which owns them from then on), sets their
// members, and puts them into tab order by dialog id. False when a control could not be made;
// the others are still made.
bool CreateControls(WForm* form, const std::vector<WControlEntry>& table);

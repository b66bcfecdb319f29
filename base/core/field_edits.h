// The edits of a record page's fields, one piece for every page that saves a field as it is
// left: the tables of its text boxes and drop-down lists with the column each one stores, the
// value stored for the record in each (the base every edit is judged against), the record,
// address and owner an edit belongs to (both taken when the page showed the record, and the
// stored value renewed by each save), the text a box keeps because its save could not be stored,
// and the rules of when a text is saved:
// - a box changed is judged against the value stored for the record, never against what it held
//   when it got the focus: a focus that comes back to a box without leaving it (a menu opened by
//   keys and closed, a window over it, a message box) keeps a typed text an edit;
// - the box's own leave saves it, unless a way out of the record runs (its question opened and
//   took the focus): that way out saves it, and nothing else saves the same text meanwhile;
// - before the page shows other values, the text of the box with the focus is saved, but a text
//   that was refused and not touched since is tried again only by a way out of the record, which
//   asks when it is refused again, or by the user leaving its box;
// - a dropped text shows the stored value again at once, so no later save writes it;
// - the page shown anew never writes over a text typed in the box with the focus that was neither
//   stored nor dropped: the box shows it again with the stored value as its base;
// - a column of a record keeps one text, whichever page's box it was typed in (kept_texts.h):
//   a page that shows the column shows the text kept for it by another page and holds it from
//   then on, so a later edit replaces it and it is counted and written once;
// - a box that lets another page's box take its kept text over takes that text as the base of
//   its next edit, so the text is written once, by the box that holds it;
// - a text the column cannot take (a birth date that is no date) stays in its box to be
//   corrected, with the stored value as its base, until the page shows another record; a way out
//   of the record finds it there and stays, and the box gets the focus back. One attempt tells
//   it once: the focus moves while its box is open, and a leave the user did not make (the window
//   losing the keys) while it is untouched, tell it again no more.
// The box and list types are the page's; the piece only reads and sets a box's text and the key
// of a list's entry. The page's save of one box is handed in.
#pragma once

#include "base/core/contact_services.h"
#include "base/core/kept_texts.h"
#include "base/core/record_leave.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A field control of a page and the column it stores; `person` marks a column of the address's
// default person on the address page.
template <class Control>
struct FieldSlot {
    Control* control = nullptr;
    std::string column;
    bool person = false;
};

// The controls of one kind a page registers, in a table of fixed size.
template <class Slot>
class FieldTable {
public:
    static constexpr std::size_t kSlots = 50;

    // The control's slot; null when the table is full.
    template <class Control>
    Slot* Add(Control* control, std::string column, bool person = false)
    {
        for (Slot& slot : slots_)
            if (!slot.control) {
                slot.control = control;
                slot.column = std::move(column);
                slot.person = person;
                return &slot;
            }
        return nullptr;
    }
    Slot* Find(const void* control)
    {
        for (Slot& slot : slots_)
            if (slot.control && slot.control == control)
                return &slot;
        return nullptr;
    }
    const Slot* Find(const void* control) const { return const_cast<FieldTable*>(this)->Find(control); }
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::array<Slot, kSlots> slots_{};
};

// Where an edit belongs: the record it is for (an address, a person or a history entry), that
// record's address and the address's owner, which judges the edit.
struct EditTarget {
    std::int64_t recordId = 0;
    int addressId = 0;
    RecordOwner owner;
};

template <class Box>
struct TextSlot : FieldSlot<Box>, EditTarget {
    std::string storedValue;  // the value stored for the record: the base of the edit
    // A text typed whose save could not be stored: the box keeps showing it for that record, so
    // it is saved again, while storedValue stays the value stored. Reset when a box of another
    // page takes the text of the same column over.
    KeptTexts::Hold unsaved;
    // The text in the box is no value of its column: told, and left in the box to be corrected.
    std::optional<std::string> invalid;
};

template <class Combo>
struct ComboSlot : FieldSlot<Combo>, EditTarget {
    std::int64_t storedKey = 0;  // the key of the entry stored for the record
};

template <class Box, class Combo>
class FieldEdits {
public:
    using Text = TextSlot<Box>;
    using Value = ComboSlot<Combo>;

    // `shownRecord` names the record the page shows (0: none), `read` the text of a box as it is
    // saved, `save` saves one box's edit (it sets or clears the slot's `unsaved`), and `columnOf`
    // names the column of a record a slot's edit is for.
    FieldEdits(ContactServices& services, std::function<std::int64_t()> shownRecord,
               std::function<std::string(const Box&)> read, std::function<void(Text&)> save,
               std::function<KeptColumn(const Text&)> columnOf)
        : services_(services), shownRecord_(std::move(shownRecord)), read_(std::move(read)), save_(std::move(save)),
          columnOf_(std::move(columnOf))
    {
    }
    // The services' kept texts point at the slots: a page's edits stay where they were made, as
    // long as the page, which the main window keeps as long as itself.
    FieldEdits(const FieldEdits&) = delete;
    FieldEdits& operator=(const FieldEdits&) = delete;

    FieldTable<Text>& Texts() { return texts_; }
    FieldTable<Value>& Combos() { return combos_; }
    const FieldTable<Text>& Texts() const { return texts_; }

    std::string Read(const Text& slot) const { return read_(*slot.control); }

    // The box got the focus; its slot, null when it is not registered. The base of its edit
    // stays the value stored for the record the page shows, whatever the box holds now: a text
    // typed before the focus went to a menu or a window and came back without leaving the box is
    // still an edit, and a kept one is saved again when the box is left.
    const Text* TextGotFocus(const void* control)
    {
        Text* slot = texts_.Find(control);
        if (!slot)
            return nullptr;
        pending_ = slot->control;
        if (!showsAnother(*slot))
            return slot;
        // The page still shows the values of a record that is no longer the current one: no value
        // of the current record is at hand, so the edit is taken for it from what the box shows.
        letGo(*slot);
        slot->invalid.reset();
        slot->storedValue = Read(*slot);
        static_cast<EditTarget&>(*slot) = target();
        return slot;
    }

    // The box lost the focus, left by the user or not (a window opened over it, another page
    // shown, a command saving the edit): its edit is saved, unless a way out of the record is
    // running (its question took the focus; the way out saves it) or the user did not leave a
    // kept text that was not touched since.
    void TextLostFocus(const void* control, bool byUser = true)
    {
        Text* slot = texts_.Find(control);
        if (!slot)
            return;
        if (pending_ == slot->control)
            pending_ = nullptr;
        if (services_.LeavingRecord() || (!byUser && (untouchedKept(*slot) || untouchedTold(*slot))))
            return;
        services_.SaveLeftBox([this, slot] { Save(*slot); });
    }

    // Saves one box's edit; a save that runs meanwhile (the page shown anew after it) saves
    // nothing else, and a text typed in the box with the focus stays in it.
    void Save(Text& slot)
    {
        // The box that tells why the slot's text was refused is open: the focus moves it brings
        // about are no new attempt, and tell nothing again.
        if (refusing_ == &slot)
            return;
        const bool wasSaving = std::exchange(saving_, true);
        const std::optional<Typed> wasTyped = std::exchange(typed_, typedBeside(slot));
        save_(slot);
        hold(slot);
        typed_ = wasTyped;
        saving_ = wasSaving;
    }

    // Before the page shows other values, or while a way out of the record runs: the edit of the
    // box with the focus is saved first, for the record it was typed for, and the box keeps the
    // focus. While a way out runs, every text kept for the current address is tried again after
    // it; otherwise a kept text, or one the record could not take, is tried again only when it
    // was changed since.
    void SavePending()
    {
        if (saving_)
            return;  // the page shown anew after a save: nothing else is tried meanwhile
        Box* box = pending_;
        const bool leaving = services_.LeavingRecord();
        const int addressId = services_.GetAddressId();
        savingPending_ = true;
        Text* focused = box ? texts_.Find(box) : nullptr;
        if (focused && (leaving || (!untouchedKept(*focused) && !untouchedTold(*focused))))
            Save(*focused);
        // A save shows the page anew, and a box of it may take over a text another page kept:
        // each kept text is tried once, also one taken over meanwhile; a text the record could
        // not take is told again, and the way out stays.
        std::vector<const Text*> tried{focused};
        for (Text* next = leaving ? nextKept(tried, addressId) : nullptr; next; next = nextKept(tried, addressId)) {
            tried.push_back(next);
            Save(*next);
        }
        savingPending_ = false;
        pending_ = box;
    }

    // The box of a text kept for the record shown, or of one it could not take, the one with the
    // focus first; null when none is.
    Box* KeptBox() const
    {
        const std::int64_t shown = shownRecord_();
        const auto holds = [shown](const Text& slot) { return keepsFor(slot, shown) || tellsFor(slot, shown); };
        const Text* focused = pending_ ? texts_.Find(pending_) : nullptr;
        if (focused && holds(*focused))
            return focused->control;
        for (const Text& slot : texts_)
            if (slot.control && holds(slot))
                return slot.control;
        return nullptr;
    }

    // The texts kept for the current address.
    std::vector<KeptEdit> Kept() const
    {
        const int addressId = services_.GetAddressId();
        std::vector<KeptEdit> kept;
        for (const Text& slot : texts_)
            if (slot.control && slot.unsaved && slot.addressId == addressId)
                kept.push_back({slot.column, static_cast<int>(slot.recordId), *slot.unsaved});
        return kept;
    }

    // Drops every kept text: its box shows the stored value again. True when there was one.
    bool Discard()
    {
        bool dropped = false;
        for (Text& slot : texts_)
            if (slot.control && slot.unsaved) {
                letGo(slot);
                slot.control->SetText(slot.storedValue);
                dropped = true;
            }
        return dropped;
    }

    // The page's own way out of what it shows (another entry of its list, another person): the
    // leave rule over the page's edits. False when the user stays: the box of the text kept gets
    // the focus back, so that no key repeats the way out.
    bool Leave()
    {
        const bool leave = services_.LeaveEdits(
            [this] {
                SavePending();
                return Kept();
            },
            [this] { Discard(); });
        if (!leave)
            FocusKeptBox();
        return leave;
    }

    // Puts the focus into the box KeptBox names; false when there is none.
    bool FocusKeptBox()
    {
        Box* box = KeptBox();
        if (box)
            box->SetFocus();
        return box != nullptr;
    }

    // Takes the values the page shows now, with the record shown, its address and owner, as the
    // base of every control's next edit; a box keeps its text still to be saved for that record,
    // kept or typed while another box was saved, or shows and holds the text another page kept
    // for its column.
    void Arm()
    {
        const std::int64_t shown = shownRecord_();
        const EditTarget now = target();
        for (Text& slot : texts_) {
            if (!slot.control)
                continue;
            const bool keep = keepsFor(slot, shown);
            const bool typed = typed_ && typed_->box == slot.control && shown != 0 && typed_->recordId == shown;
            const bool told = tellsFor(slot, shown);
            slot.storedValue = Read(slot);
            if (typed)
                slot.control->SetText(typed_->text);
            else if (keep)
                slot.control->SetText(*slot.unsaved);
            else if (told)
                slot.control->SetText(*slot.invalid);
            if (!told)
                slot.invalid.reset();
            if (!keep)
                letGo(slot);
            static_cast<EditTarget&>(slot) = now;
            if (!keep && !typed && !told && shown != 0)
                takeOver(slot);
        }
        for (Value& slot : combos_)
            if (slot.control) {
                slot.storedKey = SelectedKey(*slot.control);
                static_cast<EditTarget&>(slot) = now;
            }
    }

    // The list got the focus; its slot, null when it is not registered. As for a box, its base
    // stays the entry stored for the record the page shows.
    const Value* ComboGotFocus(const void* control)
    {
        Value* slot = combos_.Find(control);
        if (!slot)
            return nullptr;
        if (showsAnother(*slot)) {
            slot->storedKey = SelectedKey(*slot->control);
            static_cast<EditTarget&>(*slot) = target();
        }
        return slot;
    }

    // The edit right on the address an edit was typed for, tested by `check` (with or without its
    // own box). While another record is brought up, or the edit is for another address than the
    // current one, a refusal names that address through `refusedElsewhere`.
    bool MayEdit(int addressId, RecordOwner owner, const std::function<bool(RecordOwner, bool)>& check,
                 const std::function<void(int)>& refusedElsewhere) const
    {
        const bool elsewhere = addressId != 0 && (savingPending_ || addressId != services_.GetAddressId());
        if (check(owner, !elsewhere))
            return true;
        if (elsewhere)
            refusedElsewhere(addressId);
        return false;
    }

    // The page's save found the text in the slot's box no value of its column (a birth date that
    // is no date) and told so (`tell`, one box); nothing is written. Before the page shows another
    // record the box shows the stored value again; otherwise the text stays in the box, with the
    // focus, to be corrected, and a way out of the record that runs stops.
    void Refuse(Text& slot, const std::function<void()>& tell)
    {
        Text* const wasRefusing = std::exchange(refusing_, &slot);
        tell();
        refusing_ = wasRefusing;
        slot.unsaved.reset();
        if (savingPending_ && !services_.LeavingRecord()) {
            slot.control->SetText(slot.storedValue);
            return;
        }
        slot.invalid = Read(slot);
        services_.StayForEntry();
        slot.control->SetFocus();
    }

    // True while the edits are saved before the page shows other values.
    bool SavingPending() const { return savingPending_; }

    static std::int64_t SelectedKey(const Combo& combo)
    {
        const int selected = combo.GetSelected();
        return selected >= 0 ? combo.GetItemData(selected) : 0;
    }

private:
    // A text typed in the box with the focus and not yet saved, for the record it was typed for.
    struct Typed {
        Box* box = nullptr;
        std::string text;
        std::int64_t recordId = 0;
    };

    // The text typed in the box with the focus, when that box is not the one saved: its own save
    // has not run yet.
    std::optional<Typed> typedBeside(const Text& saved) const
    {
        const Text* slot = pending_ ? texts_.Find(pending_) : nullptr;
        if (!slot || slot == &saved || Read(*slot) == (slot->unsaved ? *slot->unsaved : slot->storedValue))
            return std::nullopt;
        return Typed{slot->control, slot->control->GetText(), slot->recordId};
    }
    EditTarget target() const { return {shownRecord_(), services_.GetAddressId(), services_.GetOwner()}; }
    // The slot keeps no text any more, and its column no text of it.
    void letGo(Text& slot)
    {
        slot.unsaved.reset();
        services_.KeptColumns().Release(slot.unsaved);
    }
    // The slot holds the text it keeps for its column, or lets go of it.
    void hold(Text& slot)
    {
        if (slot.unsaved)
            services_.KeptColumns().Keep(columnOf_(slot), slot.unsaved, takenFrom(slot));
        else
            services_.KeptColumns().Release(slot.unsaved);
    }
    // A box whose kept text another box took over shows that text as its stored base: its own
    // save writes it no more, the other box does.
    static KeptTexts::TakenOver takenFrom(Text& slot)
    {
        return [&slot](const std::string& text) { slot.storedValue = text; };
    }
    // The next text kept for the address, or that the record shown could not take, in a box that
    // was not tried yet; null when none is.
    Text* nextKept(const std::vector<const Text*>& tried, int addressId)
    {
        const std::int64_t shown = shownRecord_();
        for (Text& slot : texts_)
            if (slot.control && ((slot.unsaved && slot.addressId == addressId) || tellsFor(slot, shown)) &&
                std::find(tried.begin(), tried.end(), &slot) == tried.end())
                return &slot;
        return nullptr;
    }
    // A text another page kept for the slot's column is shown in its box and held by it, with the
    // stored value as its base.
    void takeOver(Text& slot)
    {
        KeptTexts& kept = services_.KeptColumns();
        if (kept.Empty())
            return;
        const KeptColumn column = columnOf_(slot);
        const KeptTexts::Entry* entry = kept.Find(column);
        if (!entry || entry->hold == &slot.unsaved)
            return;
        slot.unsaved = entry->text;
        slot.control->SetText(*slot.unsaved);
        kept.Keep(column, slot.unsaved, takenFrom(slot));
    }
    // The control's edit was taken for another record than the one the page shows now: the page
    // has not shown the current record since it changed.
    bool showsAnother(const EditTarget& slot) const { return slot.recordId != shownRecord_(); }
    static bool keepsFor(const Text& slot, std::int64_t shown)
    {
        return slot.unsaved && shown != 0 && slot.recordId == shown;
    }
    // The slot's box holds a text its column could not take, told, for the record shown.
    static bool tellsFor(const Text& slot, std::int64_t shown)
    {
        return slot.invalid && shown != 0 && slot.recordId == shown;
    }
    bool untouchedKept(const Text& slot) const { return slot.unsaved && Read(slot) == *slot.unsaved; }
    bool untouchedTold(const Text& slot) const { return slot.invalid && Read(slot) == *slot.invalid; }

    ContactServices& services_;
    std::function<std::int64_t()> shownRecord_;
    std::function<std::string(const Box&)> read_;
    std::function<void(Text&)> save_;
    std::function<KeptColumn(const Text&)> columnOf_;
    FieldTable<Text> texts_;
    FieldTable<Value> combos_;
    // The box that has the focus: its edit is pending until it loses the focus.
    Box* pending_ = nullptr;
    std::optional<Typed> typed_;
    bool savingPending_ = false;
    bool saving_ = false;
    // The slot whose refusal is being told.
    Text* refusing_ = nullptr;
};

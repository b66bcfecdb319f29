// SearchTermBase: one piece of a search condition, bound to one input control (or to none).
// From the control's state a term builds an SQL condition and a display text that says the
// condition in words; it can be negated, writes its value into a saved search and reads it
// back, and writes a loaded value back into its control. A term does not own its control; it
// learns of the control's changes and of its end through TermControl's notices.
#pragma once

#include "search/terms/saved_search_format.h"
#include "search/terms/term_controls.h"

#include <string>
#include <vector>

class SearchTermCollection;

class SearchTermBase : protected TermControl::Watcher {
public:
    SearchTermBase();  // no control, no name, no caption
    SearchTermBase(TermControl* control, std::string name, std::string caption);
    virtual ~SearchTermBase();
    SearchTermBase(const SearchTermBase&) = delete;
    SearchTermBase& operator=(const SearchTermBase&) = delete;

    virtual TermControl* GetControl() const { return control_; }
    virtual bool IsModified() const { return modified_; }
    // Setting true also marks the collection modified; false touches only the term.
    virtual void SetModified(bool modified);
    virtual SearchTermCollection* GetCollection() const { return collection_; }
    // A modified term marks itself again afterwards, so the new collection learns of it.
    virtual bool SetCollection(SearchTermCollection* collection);

    // The term's record of a saved search: nothing when its condition is empty, else the head
    // (name, "1" negated / "0") and the values of its kind. False when a write failed.
    virtual bool Save(search::StcWriter& writer);
    // Reads the record that starts at the term's name; false when the record was refused.
    virtual bool Load(search::StcReader& reader);

    // Rebuilds the SQL condition and the display text; an empty condition asks for nothing.
    virtual bool BuildSQL() = 0;
    // Writes the stored value into the control and rebuilds.
    virtual bool UpdateControl() = 0;
    // Empties the value and the control and rebuilds.
    virtual void Clear() = 0;

    std::string GetCaption() const { return caption_; }
    void SetCaption(std::string caption);  // one trailing ':' is dropped
    std::string GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string GetDisplayText() const { return displayText_; }
    void SetDisplayText(std::string text) { displayText_ = std::move(text); }
    std::string GetSQL() const { return sql_; }
    // Stores the condition and clears the modified flag; every build ends with it.
    void SetSQL(std::string sql);

    bool IsNegated() const { return negated_; }
    void SetNegated(bool negated);  // a change marks the term modified
    void ToggleNegated();

protected:
    // The values of the kind after the head, and their reading back.
    virtual bool SaveValues(search::StcWriter& writer) = 0;
    virtual bool LoadValues(search::StcReader& reader) = 0;

    void ControlChanged(TermControl* control) override;
    void ControlDestroyed(TermControl* control) override;

    // One trailing ':' removed, as captions of labels are given.
    static std::string WithoutColon(std::string text);
    // Appends a column and its caption (the column itself when the caption is empty, one
    // trailing ':' dropped) to a term's field lists and marks the term modified; false, and
    // nothing appended, for an empty column.
    // Sets the condition of a term over several fields: the fields' conditions joined by
    // sqlSeparator in parentheses, and their wordings joined by wordSeparator (in parentheses
    // when there is more than one); a negated term negates the condition (NegatedCondition) and
    // puts "not" before the wording.
    void SetFieldsCondition(const std::vector<std::string>& conditions, const std::string& sqlSeparator,
                            const std::vector<std::string>& wordings, const std::string& wordSeparator);
    bool AppendField(std::vector<std::string>& fields, std::vector<std::string>& captions, std::string field,
                     std::string caption);

private:
    TermControl* control_ = nullptr;
    bool modified_ = false;
    std::string caption_;
    std::string displayText_;
    std::string sql_;
    std::string name_;
    bool negated_ = false;
    SearchTermCollection* collection_ = nullptr;
};

// The negation of a condition enclosed in parentheses: it holds on every row where the condition
// does not hold, also where SQL finds it unknown because a column it reads is empty (NULL) or a
// sub-select's list holds an empty id. A plain "not" leaves unknown unknown and drops those rows,
// so a term and its negation would together miss them.
std::string NegatedCondition(const std::string& enclosedCondition);

// Text pieces joined by a separator.
std::string JoinTexts(const std::vector<std::string>& pieces, const std::string& separator);

// The common behaviour of every search term: flags, texts, the collection link and the head of
// its saved record.
#include "search/terms/search_term_base.h"

#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_texts.h"

// Keeps a term's stored condition in step with its control through the modified flag. Control
// notices, negation and new fields set the flag and pass it on to the collection; storing a
// freshly built condition with SetSQL clears it. Derived terms supply the building and the values
// of the saved record, while this class handles the record's head and the wrapping and negation of
// conditions over several fields. The control is watched from construction until either side ends.
SearchTermBase::SearchTermBase() = default;

SearchTermBase::SearchTermBase(TermControl* control, std::string name, std::string caption)
    : control_(control), caption_(WithoutColon(std::move(caption))), name_(std::move(name))
{
    if (control_)
        control_->AddWatcher(this);
}

SearchTermBase::~SearchTermBase()
{
    // Null here also when the control ended first, so RemoveWatcher is never called on a destroyed
    // control.
    if (control_)
        control_->RemoveWatcher(this);
}

void SearchTermBase::SetModified(bool modified)
{
    modified_ = modified;
    // Only true is passed on: one term being up to date says nothing about the others in the
    // collection.
    if (modified && collection_)
        collection_->SetModified(true);
}

bool SearchTermBase::SetCollection(SearchTermCollection* collection)
{
    collection_ = collection;
    // A term changed before it joined had no collection to tell, so the flag is raised again now
    // that the link is set.
    if (IsModified())
        SetModified(true);
    return true;
}

bool SearchTermBase::Save(search::StcWriter& writer)
{
    // Tests the stored condition without rebuilding it, so a modified term must be built before
    // saving. Writing nothing counts as success.
    if (GetSQL().empty())
        return true;
    writer.WriteString(name_);
    writer.WriteString(negated_ ? "1" : "0");
    return SaveValues(writer);
}

bool SearchTermBase::Load(search::StcReader& reader)
{
    reader.Next();  // the name, by which the caller chose this term
    // Must follow the reading of the name and precede the values, the order in which Save writes
    // them. Any text other than "1" means not negated.
    SetNegated(reader.Next() == "1");
    return LoadValues(reader);
}

void SearchTermBase::SetCaption(std::string caption)
{
    caption_ = WithoutColon(std::move(caption));
}

void SearchTermBase::SetSQL(std::string sql)
{
    sql_ = std::move(sql);
    SetModified(false);
}

void SearchTermBase::SetNegated(bool negated)
{
    // Setting the same state again leaves the flag alone and so causes no needless rebuild.
    if (negated == negated_)
        return;
    negated_ = negated;
    SetModified(true);
}

void SearchTermBase::ToggleNegated()
{
    negated_ = !negated_;
    SetModified(true);
}

void SearchTermBase::ControlChanged(TermControl*)
{
    SetModified(true);
}

void SearchTermBase::ControlDestroyed(TermControl* control)
{
    if (control == control_)
        control_ = nullptr;
}

std::string SearchTermBase::WithoutColon(std::string text)
{
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return text;
}

void SearchTermBase::SetFieldsCondition(const std::vector<std::string>& conditions, const std::string& sqlSeparator,
                                        const std::vector<std::string>& wordings, const std::string& wordSeparator)
{
    // The parentheses hold the joined conditions together for the negation: "a = 1" and "b = 2"
    // joined by " or " become "(a = 1 or b = 2) is not true". At least one condition is needed, as
    // an empty list would give "()".
    std::string sql = "(" + JoinTexts(conditions, sqlSeparator) + ")";
    std::string display = JoinTexts(wordings, wordSeparator);
    if (wordings.size() > 1)
        display = "(" + display + ")";
    if (IsNegated()) {
        sql = NegatedCondition(sql);
        display = GetUiText(search::kTagNot) + " " + display;
    }
    SetDisplayText(std::move(display));
    // Comes last because it also clears the modified flag, which marks the build as finished.
    SetSQL(std::move(sql));
}

bool SearchTermBase::AppendField(std::vector<std::string>& fields, std::vector<std::string>& captions,
                                 std::string field, std::string caption)
{
    if (field.empty())
        return false;
    // Has to run before field is moved into the list below, since an empty caption is copied from
    // it.
    caption = WithoutColon(caption.empty() ? field : std::move(caption));
    fields.push_back(std::move(field));
    captions.push_back(std::move(caption));
    // The condition built so far lacks the new field: the next reading rebuilds it.
    SetModified(true);
    return true;
}

std::string NegatedCondition(const std::string& enclosedCondition)
{
    return enclosedCondition + " is not true";
}

std::string JoinTexts(const std::vector<std::string>& pieces, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += separator;
        out += pieces[i];
    }
    return out;
}

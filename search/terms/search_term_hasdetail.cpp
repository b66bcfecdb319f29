// The has-detail term: its sub-select over its sub-terms and their records.
#include "search/terms/search_term_hasdetail.h"

#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_texts.h"

// Asks for records that have a matching detail row, by putting the conditions of its sub-terms
// into one sub-select. Building, updating, clearing, saving and loading are passed on to the
// sub-terms in their order, and the term counts as modified when one of them does.
SearchTermHasDetail::SearchTermHasDetail() = default;

SearchTermBase* SearchTermHasDetail::AddTerm(std::unique_ptr<SearchTermBase> term)
{
    if (!term)
        return nullptr;
    // Null while this term is in no collection; SetCollection hands the pointer on later.
    term->SetCollection(GetCollection());
    terms_.push_back(std::move(term));
    return terms_.back().get();
}

SearchTermBase* SearchTermHasDetail::FindTerm(const std::string& name) const
{
    for (const auto& term : terms_) {
        if (term->GetName() == name)
            return term.get();
    }
    if (SearchTermCollection* collection = GetCollection())
        collection->WriteLog("SearchTermHasDetail::FindTerm - could not find term: aTermName", 1);
    return nullptr;
}

bool SearchTermHasDetail::IsModified() const
{
    for (const auto& term : terms_) {
        if (term->IsModified())
            return true;
    }
    return false;
}

void SearchTermHasDetail::SetModified(bool modified)
{
    for (const auto& term : terms_)
        term->SetModified(modified);
}

bool SearchTermHasDetail::SetCollection(SearchTermCollection* collection)
{
    bool ok = SearchTermBase::SetCollection(collection);
    // The call stands before "&& ok" so that a failure does not keep the remaining sub-terms from
    // being reached.
    for (const auto& term : terms_)
        ok = term->SetCollection(collection) && ok;
    return ok;
}

bool SearchTermHasDetail::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    std::vector<std::string> conditions;
    std::vector<std::string> wordings;
    for (const auto& term : terms_) {
        // Sub-terms are built whether or not they are marked as modified.
        term->BuildSQL();
        if (!term->GetSQL().empty())
            conditions.push_back(term->GetSQL());
        if (!term->GetDisplayText().empty())
            wordings.push_back(term->GetDisplayText());
    }
    // Without this, unused sub-terms would leave a sub-select with nothing after "where".
    if (conditions.empty())
        return true;
    // Gives, for example, "id in (select pid from d where a > 0 and b = 2)": one and the same
    // detail row has to meet all the conditions.
    std::string sql = keyField_ + " in (select " + detailKeyField_ + " from " + table_ + " where " +
                      JoinTexts(conditions, " and ") + ")";
    std::string display = GetUiText(search::kTagHas) + " " + GetCaption() + ": (" +
                          JoinTexts(wordings, " " + GetUiText(search::kTagAnd) + " ") + ") ";
    if (IsNegated()) {
        sql = NegatedCondition("(" + sql + ")");
        display = GetUiText(search::kTagNot) + " (" + display + ")";
    }
    SetDisplayText(std::move(display));
    SetSQL(std::move(sql));
    return true;
}

bool SearchTermHasDetail::UpdateControl()
{
    bool ok = true;
    for (const auto& term : terms_)
        ok = term->UpdateControl() && ok;
    return ok;
}

void SearchTermHasDetail::Clear()
{
    for (const auto& term : terms_)
        term->Clear();
    SetModified(true);
}

bool SearchTermHasDetail::SaveValues(search::StcWriter& writer)
{
    bool ok = true;
    for (const auto& term : terms_)
        ok = term->Save(writer) && ok;
    return ok;
}

bool SearchTermHasDetail::LoadValues(search::StcReader& reader)
{
    bool ok = true;
    for (;;) {
        // The name is only looked at. An empty or unknown one ends the record without counting as
        // a refusal and stays in the reader for the caller.
        const std::string name = reader.Peek();
        if (name.empty())
            return ok;
        SearchTermBase* term = FindTerm(name);
        if (!term)
            return ok;
        ok = term->Load(reader) && ok;
    }
}

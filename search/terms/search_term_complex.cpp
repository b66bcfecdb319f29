// The saved-search term: its condition, its record and its reading of a saved search file.
#include "search/terms/search_term_complex.h"

#include "search/terms/saved_search_file.h"
#include "search/terms/search_statement.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_texts.h"

// Turns the condition of a saved search into a single term of another search. Text comes in
// through LoadFromFile, from a file of its own, or through LoadValues, from a record in the
// enclosing search's file; both check that it is self-contained before storing it. LoadFromFile
// only marks the term modified, so the condition appears with the next BuildSQL, whereas
// LoadValues builds at once.
SearchTermComplex::SearchTermComplex()
{
    SetName(kName);
}

bool SearchTermComplex::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    if (!savedCondition_.empty()) {
        // Its own parentheses keep the condition apart from whatever follows it. Saved
        // conditions kept the user's "*" and "?" as typed, so they become wildcards here, inside
        // the saved condition alone.
        std::string sql = "(" + search::ReplaceUserWildcards(savedCondition_) + ")";
        std::string display = filePath_ + ": " + savedDisplay_;
        // Negation is applied to the parenthesized text, so for "a = 1 or b = 2" it covers both
        // halves and not just the first.
        if (IsNegated()) {
            sql = NegatedCondition(sql);
            display = GetUiText(search::kTagNot) + " (" + display + ")";
        }
        SetDisplayText(std::move(display));
        SetSQL(std::move(sql));
    }
    // Until something marks the term again, the collection's GetSQL reuses this result.
    SetModified(false);
    return true;
}

bool SearchTermComplex::UpdateControl()
{
    return BuildSQL();
}

void SearchTermComplex::Clear()
{
    savedCondition_.clear();
    savedDisplay_.clear();
    if (SearchTermCollection* collection = GetCollection()) {
        // The collection is marked first, through a local pointer, because RemoveTerm destroys
        // this object and no member may be used after it.
        collection->SetModified(true);
        collection->RemoveTerm(this, true);  // destroys this term
    }
}

bool SearchTermComplex::SaveValues(search::StcWriter& writer)
{
    // The order condition, display text, path is the one in which LoadValues reads them back.
    writer.WriteValue(savedCondition_);
    writer.WriteValue(savedDisplay_);
    writer.WriteValue(filePath_);
    return true;
}

bool SearchTermComplex::LoadValues(search::StcReader& reader)
{
    // All three strings are taken before the check, so a refused record is still consumed and the
    // collection's Load can go on behind it.
    std::string condition = reader.Next();
    std::string display = reader.Next();
    std::string path = reader.Next();
    if (!search::IsSelfContainedCondition(condition)) {
        savedCondition_.clear();
        savedDisplay_.clear();
        Report(nullptr, "SearchTermComplex::Load - condition refused, it is not self-contained", 1, nullptr);
        // With the saved texts empty this removes any condition built earlier.
        BuildSQL();
        return false;
    }
    savedCondition_ = std::move(condition);
    savedDisplay_ = std::move(display);
    filePath_ = std::move(path);
    return BuildSQL();
}

bool SearchTermComplex::LoadFromFile(const std::string& path, SearchTermHost* host)
{
    if (path.empty())
        return false;
    const search::SavedSearchRead file = search::ReadSavedSearchFile(path);
    if (file.status == search::SavedSearchRead::TooLarge) {
        Report(host, "SearchTermComplex::LoadFromFile - file too large", 2, search::kTagTooLarge);
        return false;
    }
    if (file.status != search::SavedSearchRead::Ok || file.data.empty())
        return false;
    search::StcReader reader(file.data);
    std::string condition = reader.Next();
    // A file holding only the condition uses it as the wording too. Strings after the second are
    // not read, so the terms that made the search play no part here.
    std::string display = condition;
    if (!reader.AtEnd())
        display = reader.Next();
    if (!search::IsSelfContainedCondition(condition)) {
        Report(host, "SearchTermComplex::LoadFromFile - condition refused, it is not self-contained", 1,
               search::kTagBadFile);
        return false;
    }
    filePath_ = path;
    savedCondition_ = std::move(condition);
    savedDisplay_ = std::move(display);
    SetModified(true);
    return true;
}

void SearchTermComplex::Report(SearchTermHost* host, const std::string& logText, int level,
                               const char* messageTag)
{
    // The collection takes precedence over the host. Without a tag the refusal is only logged, as
    // in LoadValues, where the collection's Load shows one message for all refused records.
    if (SearchTermCollection* collection = GetCollection()) {
        collection->WriteLog(logText, level);
        if (messageTag)
            collection->ShowMessage(GetUiText(search::kTagSavedSearchCaption), GetUiText(messageTag));
    } else if (host) {
        host->WriteDebugLog(logText, level);
        if (messageTag)
            host->ShowMessage(GetUiText(search::kTagSavedSearchCaption), GetUiText(messageTag));
    }
}

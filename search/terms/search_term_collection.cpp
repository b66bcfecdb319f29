// The term collection: its condition, its list lines and its saved-search files.
#include "search/terms/search_term_collection.h"

#include "base/text/file_problem_text.h"
#include "base/text/failure_reason.h"
#include "platform/win/syserror.h"
#include "search/terms/saved_search_file.h"
#include "search/terms/search_term_checkbox.h"
#include "search/terms/search_term_complex.h"
#include "search/terms/search_term_texts.h"

namespace {

// One flag for the whole program, as the term list is always asked from its first line on.
bool firstListLine = false;

// Cuts spaces only; tabs and line breaks stay. Text made of spaces alone becomes empty, which
// GetSQL takes as a term that asks for nothing.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

SearchTermCollection::SearchTermCollection() = default;

SearchTermCollection::~SearchTermCollection()
{
    // Going through RemoveTerm detaches each term from the collection before it is destroyed.
    while (!terms_.empty())
        RemoveTerm(0, true);
}

int SearchTermCollection::GetWordingLanguage() const { return host_ ? host_->GetWordingLanguage() : 9; }

bool SearchTermCollection::SetMainForm(SearchTermHost* host)
{
    host_ = host;
    return true;
}

void SearchTermCollection::WriteLog(const std::string& text, int level) const
{
    if (host_)
        host_->WriteDebugLog(text, level);
}

void SearchTermCollection::ShowMessage(const std::string& caption, const std::string& text) const
{
    if (host_)
        host_->ShowMessage(caption, text);
}

SearchTermBase* SearchTermCollection::AddTerm(std::unique_ptr<SearchTermBase> term)
{
    if (!term)
        return nullptr;
    // The vector holds pointers, so the address returned here stays valid when the list grows or
    // other terms are removed.
    terms_.push_back(std::move(term));
    SearchTermBase* added = terms_.back().get();
    added->SetCollection(this);
    return added;
}

std::unique_ptr<SearchTermBase> SearchTermCollection::RemoveTerm(int index, bool destroy)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Moved out before the erase, which then drops an empty slot while the term stays alive for
    // the detaching below.
    std::unique_ptr<SearchTermBase> term = std::move(terms_[static_cast<std::size_t>(index)]);
    terms_.erase(terms_.begin() + index);
    term->SetCollection(nullptr);
    // With destroy set the caller gets null, the same answer as for an index out of range.
    if (destroy)
        term.reset();
    return term;
}

std::unique_ptr<SearchTermBase> SearchTermCollection::RemoveTerm(SearchTermBase* term, bool destroy)
{
    // Compares addresses without using the object behind the pointer, so a null or unlisted term
    // simply ends in null.
    for (int i = 0; term && i < GetCount(); ++i) {
        if (terms_[static_cast<std::size_t>(i)].get() == term)
            return RemoveTerm(i, destroy);
    }
    return nullptr;
}

SearchTermBase* SearchTermCollection::GetTerm(int index) const
{
    return (index >= 0 && index < GetCount()) ? terms_[static_cast<std::size_t>(index)].get() : nullptr;
}

SearchTermBase* SearchTermCollection::FindTerm(const std::string& name) const
{
    for (const auto& term : terms_) {
        if (term->GetName() == name)
            return term.get();
    }
    WriteLog("SearchTermCollection::FindTerm - could not find term: aTermName", 1);
    return nullptr;
}

void SearchTermCollection::Clear()
{
    // From the last term to the first: a complex term that removes itself moves none of the
    // terms still to be cleared.
    for (int i = GetCount() - 1; i >= 0; --i) {
        // Clear can shorten the list, so the index is checked again. With a complex term at 1 of
        // three, the already cleared term 2 moves to 1 and the loop goes on with 0.
        if (i < GetCount())
            terms_[static_cast<std::size_t>(i)]->Clear();
    }
    operator_ = "and";
}

// Pieces "x > 0", "" and "y = 3" give "(x > 0  and y = 3)": the empty one adds no operator, and
// the double space comes from the blank put after each piece.
std::string SearchTermCollection::GetSQL()
{
    std::string result;
    for (const auto& term : terms_) {
        // Only modified terms are rebuilt; the others answer with the condition of their last
        // build.
        if (term->IsModified())
            term->BuildSQL();
        const std::string piece = trimmed(term->GetSQL());
        if (piece.empty())
            continue;
        if (!result.empty())
            result += " " + operator_ + " ";
        result += piece + " ";
    }
    result = trimmed(result);
    // Nothing asked for stays an empty string instead of "()", which is how Save recognizes an
    // empty search.
    return result.empty() ? result : "(" + result + ")";
}

std::string SearchTermCollection::GetListText(int index)
{
    if (index < 0 || index >= GetCount())
        return {};
    // Index 0 sets the flag and the first line with text uses it up. If term 0 has no text, the
    // early return below leaves the flag set, and term 1 gets the blank prefix instead of an
    // operator word.
    if (index == 0)
        firstListLine = true;
    SearchTermBase* term = terms_[static_cast<std::size_t>(index)].get();
    if (term->IsModified())
        term->BuildSQL();
    if (term->GetDisplayText().empty())
        return {};
    std::string prefix;
    if (firstListLine) {
        prefix = std::string(13, ' ');
        firstListLine = false;
    } else {
        prefix = GetUiText(search::kTagOperatorPrefix + operator_);
    }
    // Pads short operator words to 8 bytes, so a word of 3 gets 5 blanks; longer words stay as
    // they are.
    if (prefix.size() < 8)
        prefix.resize(8, ' ');
    return prefix + term->GetDisplayText();
}

bool SearchTermCollection::SetOperator(const std::string& op)
{
    const std::string normalized = NormalizedOperator(op);
    if (normalized.empty())
        return false;
    // No term needs rebuilding for this, since GetSQL and GetListText read the operator afresh on
    // each call.
    operator_ = normalized;
    return true;
}

// Joins the display texts as they were last built and builds nothing itself, so Save calls GetSQL
// first. The separator is the user-interface wording of the operator, not the word used in the
// condition.
std::string SearchTermCollection::SavedDisplayText() const
{
    std::string display;
    const std::string separator = " " + GetUiText(search::kTagOperatorPrefix + operator_) + " ";
    for (const auto& term : terms_) {
        const std::string text = term->GetDisplayText();
        if (text.empty())
            continue;
        if (!display.empty())
            display += separator;
        display += text;
    }
    return display;
}

bool SearchTermCollection::Save(const std::string& path)
{
    const std::string caption = GetUiText(search::kTagSavedSearchCaption);
    // Comes first because it rebuilds the modified terms, and a build also refreshes values such
    // as checked_ from the controls; the display texts and records written below depend on that.
    const std::string sql = GetSQL();
    if (sql.empty()) {
        WriteLog("SearchTermCollection::Save - collection empty, nothing to do", 2);
        ShowMessage(caption, GetUiText(search::kTagNoTerms));
        return true;
    }
    // Everything is collected in memory and the file is written last, so a term that fails to save
    // leaves an existing file as it was. The order is condition, display text, operator, then the
    // records of the terms; Load and SearchTermComplex::LoadFromFile read by that order.
    search::StcWriter writer;
    writer.WriteString(sql);
    const std::string display = SavedDisplayText();
    // When no term has a wording, the condition stands in for it, so the second string still says
    // something.
    writer.WriteString(display.empty() ? sql : display);
    writer.WriteString(operator_);
    for (const auto& term : terms_) {
        if (!term->Save(writer)) {
            WriteLog("SearchTermCollection::Save - Term:" + term->GetName() + " ", 1);
            return false;
        }
    }
    if (writer.Data().size() > search::kSavedSearchLimit) {
        WriteLog("SearchTermCollection::Save - saved search too large: " + std::to_string(writer.Data().size()) +
                     " bytes",
                 2);
        ShowMessage(caption, GetUiText(search::kTagTooLarge));
        return false;
    }
    int error = 0;
    if (!search::WriteSavedSearchFile(path, writer.Data(), &error)) {
        ReportFileError("Save - file open failed ", error);
        return false;
    }
    return true;
}

bool SearchTermCollection::Load(const std::string& path)
{
    const std::string caption = GetUiText(search::kTagSavedSearchCaption);
    const search::SavedSearchRead file = search::ReadSavedSearchFile(path);
    switch (file.status) {
    case search::SavedSearchRead::OpenFailed:
        // These two problems are worded from their kind; other open failures are worded from the
        // system's error number.
        if (file.problem == win::ReadProblem::Folder || file.problem == win::ReadProblem::NotAFile) {
            WriteLog("SearchTermCollection::Load - the file " + win::readProblemText(file.problem) + ": " + path, 1);
            ShowMessage(caption, GetUiText(search::kTagFileError) + "\r\n" + path + "\r\n\r\n" +
                                     apptext::FileProblemText(file.problem, 0, 0, GetUiText));
            return false;
        }
        ReportFileError("Load - file open failed ", file.error);
        return false;
    case search::SavedSearchRead::ReadFailed: ReportFileError("Load - file read failed ", file.error); return false;
    case search::SavedSearchRead::TooLarge:
        WriteLog("SearchTermCollection::Load - file too large", 2);
        ShowMessage(caption, GetUiText(search::kTagTooLarge));
        return false;
    case search::SavedSearchRead::Ok: break;
    }
    // Returns before Clear, so an empty file counts as success and leaves the current search in
    // place.
    if (file.data.empty()) {
        WriteLog("SearchTermCollection::Load - file empty", 2);
        ShowMessage(caption, GetUiText(search::kTagEmptyFile));
        return true;
    }

    search::StcReader reader(file.data);
    reader.Next();  // the condition: rebuilt from the records
    reader.Next();  // the display text
    // Asked before the operator is read, because afterwards the reader can be at its end whether
    // or not there was one.
    const bool hasOperator = !reader.AtEnd();
    const std::string op = reader.Next();
    const std::string normalized = NormalizedOperator(op);
    // An empty operator is accepted and leaves the "and" set by Clear; a word such as "xor" is
    // refused while the current terms are still untouched.
    if (!op.empty() && normalized.empty()) {
        WriteLog("SearchTermCollection::Load - invalid search operator, file refused", 1);
        ShowMessage(caption, GetUiText(search::kTagBadFile));
        return false;
    }

    // From here on the old search is gone. Clear must run before the operator is taken over, since
    // it resets it to "and".
    Clear();
    if (!hasOperator)
        return true;
    if (!normalized.empty())
        operator_ = normalized;

    bool refused = false;
    while (!reader.AtEnd()) {
        // Peek leaves the name in the reader, so it is still there when the chosen term's Load
        // starts.
        const std::string name = reader.Peek();
        if (name == SearchTermComplex::kName) {
            // Complex terms are created from the file because Clear has removed the earlier ones,
            // while other records need a term of that name already in the collection. Adding
            // before loading lets a refusal reach the log through the collection.
            SearchTermBase* term = AddTerm(std::make_unique<SearchTermComplex>());
            if (!term->Load(reader)) {
                RemoveTerm(term, true);
                refused = true;
            }
        } else if (SearchTermBase* term = FindTerm(name)) {
            // Unlike a refused complex term, this one stays in the collection; only the refusal is
            // remembered, and the reading goes on.
            if (!term->Load(reader))
                refused = true;
        } else {
            reader.Next();  // an unknown name: the next string is taken as a name again
        }
    }
    if (refused) {
        WriteLog("SearchTermCollection::Load - a part of the saved search was refused", 1);
        ShowMessage(caption, GetUiText(search::kTagBadFile));
    }
    return true;
}

// The log gets the system's own text for the error, while the message box gets a reason in the
// user-interface wording.
void SearchTermCollection::ReportFileError(const std::string& text, int error) const
{
    WriteLog("SearchTermCollection::ReportFileError - " + text + " message from system: " +
                 win::GetSystemErrorText(error),
             1);
    ShowMessage(GetUiText(search::kTagSavedSearchCaption),
                GetUiText(search::kTagFileError) + " " + apptext::SystemFailureReason(error, GetUiText));
}

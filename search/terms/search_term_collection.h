// SearchTermCollection: the terms of one search form joined into one condition with "and" or
// "or" in parentheses, the lines of the term list shown to the user, and the saving and loading
// of the whole search as a ".stc" file. The collection owns its terms.
#pragma once

#include "search/terms/search_term_base.h"
#include "search/terms/search_term_host.h"

#include <memory>
#include <string>
#include <vector>

class SearchTermCollection {
public:
    SearchTermCollection();
    virtual ~SearchTermCollection();  // destroys the terms from the front
    SearchTermCollection(const SearchTermCollection&) = delete;
    SearchTermCollection& operator=(const SearchTermCollection&) = delete;

    // The program's log and message boxes; none until set.
    bool SetMainForm(SearchTermHost* host);
    void WriteLog(const std::string& text, int level) const;
    void ShowMessage(const std::string& caption, const std::string& text) const;
    // The language of the host's wording (English without a host).
    int GetWordingLanguage() const;

    // Appends the term (the collection owns it from now on) and returns it.
    SearchTermBase* AddTerm(std::unique_ptr<SearchTermBase> term);
    // Takes the term out (the ones behind move forward) and destroys it when destroy is true;
    // otherwise hands it back to the caller. An unknown index or term changes nothing.
    std::unique_ptr<SearchTermBase> RemoveTerm(int index, bool destroy);
    std::unique_ptr<SearchTermBase> RemoveTerm(SearchTermBase* term, bool destroy);

    int GetCount() const { return static_cast<int>(terms_.size()); }
    SearchTermBase* GetTerm(int index) const;  // null outside 0 .. count - 1
    // The first term of exactly that name; null (and a log line) when there is none.
    virtual SearchTermBase* FindTerm(const std::string& name) const;

    // Clears every term present at the start (complex terms leave and are destroyed); the
    // operator returns to "and".
    void Clear();

    // "(A  and B)": the trimmed conditions of the terms that ask for something, joined by the
    // operator; empty when none asks for anything. Modified terms are built first.
    std::string GetSQL();
    // The line of the term list for one term; the first non-empty line of a list asked from
    // index 0 upwards has no operator word.
    std::string GetListText(int index);

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    std::string GetOperator() const { return operator_; }
    // Lower-cased and trimmed; only "and" and "or" are accepted (false and no change else),
    // since the operator goes into the condition as it stands.
    bool SetOperator(const std::string& op);

    // Writes the saved search. Nothing to save: a box, true, no file touched. A search larger
    // than the reader's limit: a box, false, no file touched. The file is replaced atomically.
    bool Save(const std::string& path);
    // Reads a saved search. A file that cannot be read, is too large, or names an operator
    // other than "and" and "or" is refused before anything changes (false). Once the terms are
    // cleared the result is true; records that are refused on the way are left out and told.
    bool Load(const std::string& path);

    // Logs the failure with the system's text of the error number and tells the user.
    void ReportFileError(const std::string& text, int error) const;

private:
    // The wording of string 2 of a saved search.
    std::string SavedDisplayText() const;

    std::vector<std::unique_ptr<SearchTermBase>> terms_;
    bool modified_ = false;
    std::string operator_ = "and";
    SearchTermHost* host_ = nullptr;
};

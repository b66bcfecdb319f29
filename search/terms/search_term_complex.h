// SearchTermComplex: the whole condition of a saved search, added to another search as one
// term. It carries the condition as it was saved, not the terms that made it, and always sets
// it in parentheses of its own; a condition that would not stay inside them is refused.
#pragma once

#include "search/terms/search_term_base.h"
#include "search/terms/search_term_host.h"

#include <string>

class SearchTermComplex : public SearchTermBase {
public:
    SearchTermComplex();  // no control, name "complex"

    static constexpr const char* kName = "complex";

    // Reads the condition and display text of a saved search file. False (the term unchanged)
    // for an empty path, a file that cannot be read, an empty or too large file, or a condition
    // that is not self-contained. Refusals are reported through the term's collection, or
    // through host while the term is in none.
    bool LoadFromFile(const std::string& path, SearchTermHost* host = nullptr);

    std::string GetFilePath() const { return filePath_; }
    std::string GetSavedCondition() const { return savedCondition_; }
    std::string GetSavedDisplayText() const { return savedDisplay_; }

    bool BuildSQL() override;
    bool UpdateControl() override;  // builds
    // Empties the saved texts and, in a collection, has the collection remove and destroy the
    // term: nothing may touch it afterwards.
    void Clear() override;

protected:
    bool SaveValues(search::StcWriter& writer) override;
    // Refuses (false, saved texts empty) a condition that is not self-contained.
    bool LoadValues(search::StcReader& reader) override;

private:
    void Report(SearchTermHost* host, const std::string& logText, int level, const char* messageTag);

    std::string filePath_;
    std::string savedCondition_;
    std::string savedDisplay_;
};

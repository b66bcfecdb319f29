// SearchTermHasDetail: terms on a detail table (history entries, follow-ups) wrapped into one
// condition "key in (select detail key from table where A and B ...)". It owns its sub-terms;
// its modified state is theirs.
#pragma once

#include "search/terms/search_term_base.h"

#include <memory>
#include <string>
#include <vector>

class SearchTermHasDetail : public SearchTermBase {
public:
    SearchTermHasDetail();  // no control, no sub-terms

    void SetKeyField(std::string field) { keyField_ = std::move(field); }
    void SetDetailKeyField(std::string field) { detailKeyField_ = std::move(field); }
    void SetTable(std::string table) { table_ = std::move(table); }

    // Appends a sub-term, which gets this term's collection; returns it.
    SearchTermBase* AddTerm(std::unique_ptr<SearchTermBase> term);
    // The first sub-term of that name, else null (logged through the collection).
    virtual SearchTermBase* FindTerm(const std::string& name) const;
    std::size_t GetTermCount() const { return terms_.size(); }
    // Sub-term i; null outside 0 .. count - 1.
    SearchTermBase* GetTerm(std::size_t i) const { return i < terms_.size() ? terms_[i].get() : nullptr; }

    bool IsModified() const override;
    void SetModified(bool modified) override;
    bool SetCollection(SearchTermCollection* collection) override;

    bool BuildSQL() override;
    bool UpdateControl() override;
    void Clear() override;

protected:
    bool SaveValues(search::StcWriter& writer) override;
    bool LoadValues(search::StcReader& reader) override;

private:
    std::vector<std::unique_ptr<SearchTermBase>> terms_;
    std::string table_;
    std::string keyField_;
    std::string detailKeyField_;
};

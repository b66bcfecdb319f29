// The per-connection cache of prepared statements, kept in least-recently-used order.
#include "platform/data/wtransaction_impl.h"

// Lends prepared statements by their SQL text: take hands out an idle one, add enters a newly
// prepared one as already lent, and give ends the loan. The list runs from the most to the least
// recently lent entry and the map points into it by text, so both must change together.
PreparedStatement* StatementCache::take(const std::string& sql) {
    auto it = byText_.find(sql);
    if (it == byText_.end() || it->second->inUse)
        return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->inUse = true;
    return &*it->second;
}

PreparedStatement* StatementCache::add(std::string sql, sqlite3_stmt* stmt) {
    if (byText_.count(sql)) {
        // The cached statement of this text is busy: this one serves a single run.
        auto* single = new PreparedStatement{std::move(sql), stmt, nullptr, true, false};
        return single;
    }
    // Looks from the back for an idle entry to drop. When all are lent the list grows past
    // kCapacity, because a statement in use must not be finalized.
    while (entries_.size() >= kCapacity) {
        auto last = std::prev(entries_.end());
        while (last->inUse && last != entries_.begin())
            --last;
        if (last->inUse)
            break;
        byText_.erase(last->sql);
        sqlite3_finalize(last->stmt);
        entries_.erase(last);
    }
    entries_.push_front(PreparedStatement{std::move(sql), stmt, nullptr, true, true});
    // sql was moved into the entry above, so the key is copied from there.
    byText_[entries_.front().sql] = entries_.begin();
    return &entries_.front();
}

void StatementCache::give(PreparedStatement* entry) {
    if (!entry->cached) {
        sqlite3_finalize(entry->stmt);
        delete entry;
        return;
    }
    // The reset comes first because SQLite refuses new bindings on a statement in mid-run;
    // clearing them keeps one run's values out of the next.
    sqlite3_reset(entry->stmt);
    sqlite3_clear_bindings(entry->stmt);
    entry->inUse = false;
}

void StatementCache::clear() {
    for (auto& entry : entries_)
        sqlite3_finalize(entry.stmt);
    entries_.clear();
    byText_.clear();
}

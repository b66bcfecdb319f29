// Small fixtures shared by the tests of the database sources: a temporary folder removed at the
// end of the test, an SQLite handle that closes itself, and single-value queries.
#pragma once

#include <sqlite3.h>

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The shared temporary folder, with a helper that writes a file into it.
class TempDir : public testsupport::TempDir {
public:
    bool ok() const { return !path().empty(); }

    // Writes a file below the folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
};

class Db {
public:
    explicit Db(const std::string& path, bool readOnly = false) {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* get() const { return db_; }
    bool ok() const { return db_ != nullptr; }

    // Runs a script; returns SQLite's message on failure, empty on success.
    std::string exec(const std::string& sql) const {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return text.empty() ? "failed" : text;
    }

    // Every row of a query as texts (NULL as nullopt), parameters bound as texts.
    std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql,
                                                              const std::vector<std::string>& params = {}) const {
        std::vector<std::vector<std::optional<std::string>>> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
        for (std::size_t i = 0; i < params.size(); ++i) {
            sqlite3_bind_text(s, int(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto* text = sqlite3_column_text(s, c);
                row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return out;
    }

    // The first column of the first row, or nullopt when there is none (or it is NULL).
    std::optional<std::string> value(const std::string& sql, const std::vector<std::string>& params = {}) const {
        const auto r = rows(sql, params);
        if (r.empty() || r.front().empty()) return std::nullopt;
        return r.front().front();
    }

private:
    sqlite3* db_ = nullptr;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support

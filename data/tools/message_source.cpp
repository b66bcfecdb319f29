// Parser of the UI-text source format:
//   # comment                      (whole line)
//   [tag]                          starts the texts of a tag; tag of letters, digits, _ . -
//   de = German text               one line; escapes \n \r \t \s (blank) \\ ;
//   en = English text              a backslash ending the line continues the text on the next
//                                  line, whose leading blanks are skipped.
// Blanks at a line end are refused (they would be invisible in the file): write \s.
#include "data/tools/message_source.h"

#include <map>
#include <optional>

namespace dbsource {
namespace {

// Turns UI-text sources into tag, German and English triples and collects the faults on the way
// instead of stopping at the first. A Parser serves one file: run cuts the content into lines,
// handleLine sorts them into continuations, tag lines and texts, and appendValue decodes a value
// into the open block. A block is checked and stored when the next tag line or the end of the file
// closes it, so finishBlock has to run once more after the last line. readMessageSources then
// joins the files and looks for tags they share.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isTagChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

// Decodes the escapes of one physical line of a value into out. Returns false with a reason
// on a bad escape; sets continued when the line ends in a lone backslash.
bool decodeValueLine(std::string_view raw, std::string& out, bool& continued, std::string& reason) {
    continued = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character continues the text. Two of them at the end do not: the
        // pair is consumed below as one literal backslash, and the loop ends with continued still
        // false.
        if (i + 1 == raw.size()) {
            continued = true;
            return true;
        }
        switch (raw[++i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 's': out += ' '; break;
            case '\\': out += '\\'; break;
            default:
                reason = std::string("unknown escape \\") + raw[i] + " (use \\n \\r \\t \\s or \\\\)";
                return false;
        }
    }
    return true;
}

// The texts are optional so that a missing language differs from an empty one: "de =" yields an
// empty string that counts as present.
struct Block {
    std::string tag;
    int line = 0;
    std::optional<std::string> german;
    std::optional<std::string> english;
    bool discard = false;  // the tag line was faulty: read the texts, keep nothing
};

// Refers to the caller's content, file name and error list, so these must outlive it. run is good
// for one call, as it moves the results out.
class Parser {
public:
    Parser(std::string_view content, const std::string& fileName, SourceErrors& errors)
        : content_(content), file_(fileName), errors_(errors) {}

    std::vector<MessageText> run() {
        if (!isValidUtf8(content_)) error(0, "the file is not valid UTF-8");
        std::size_t pos = 0;
        int number = 0;
        while (pos < content_.size()) {
            std::size_t end = content_.find('\n', pos);
            if (end == std::string_view::npos) end = content_.size();
            std::string_view line = content_.substr(pos, end - pos);
            pos = end + 1;
            ++number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            handleLine(line, number);
        }
        if (pending_) error(pendingLine_, "the text continues past the end of the file");
        finishBlock();
        return std::move(result_);
    }

private:
    void error(int line, std::string text) { errors_.push_back({file_, line, std::move(text)}); }

    void handleLine(std::string_view line, int number) {
        // After the report the blanks are cut all the same, so the code below sees the line's real
        // end: the "]" of a tag or a continuing backslash.
        if (!line.empty() && isBlank(line.back())) {
            error(number, "blank at the end of the line (write a trailing blank as \\s)");
            while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
        }
        // Must come before the tests for comments and tags: within a continued text, a line
        // starting with '#' or '[' is text.
        if (pending_) {
            appendValue(trimLeft(line), number);
            return;
        }
        const std::string_view text = trimLeft(line);
        if (text.empty() || text.front() == '#') return;
        if (text.front() == '[') {
            startBlock(text, number);
            return;
        }
        // The first '=' splits the line, so "de = a = b" gives the value "a = b".
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) {
            error(number, "expected \"[tag]\", \"de = ...\", \"en = ...\" or a comment");
            return;
        }
        std::string_view key = text.substr(0, eq);
        while (!key.empty() && isBlank(key.back())) key.remove_suffix(1);
        if (key != "de" && key != "en") {
            error(number, "unknown language \"" + std::string(key) + "\" (use de or en)");
            return;
        }
        if (!block_) {
            error(number, "text before the first [tag]");
            return;
        }
        auto& slot = key == "de" ? block_->german : block_->english;
        if (slot) {
            error(number, "second \"" + std::string(key) + "\" text for tag \"" + block_->tag + "\"");
            return;
        }
        // The slot is filled before decoding, so a bad escape is not followed by a second error
        // about a missing text. target_ points into block_ and holds until finishBlock resets it.
        slot.emplace();
        target_ = &*slot;
        appendValue(trimLeft(text.substr(eq + 1)), number);
    }

    void appendValue(std::string_view raw, int number) {
        bool continued = false;
        std::string reason;
        if (!decodeValueLine(raw, *target_, continued, reason)) error(number, reason);
        // After a bad escape continued is false, so the next line is read as a new one.
        pending_ = continued;
        pendingLine_ = number;
    }

    void startBlock(std::string_view text, int number) {
        finishBlock();
        block_ = Block{};
        block_->line = number;
        if (text.size() < 3 || text.back() != ']') {
            error(number, "a tag line reads \"[tag]\"");
            // The block stays open though faulty, so its texts do not raise errors about standing
            // before the first tag.
            block_->discard = true;
            return;
        }
        block_->tag = std::string(text.substr(1, text.size() - 2));
        const std::string& tag = block_->tag;
        for (const char c : tag) {
            if (!isTagChar(c)) {
                error(number, "tag \"" + tag + "\" may hold only letters, digits, '_', '.' and '-'");
                block_->discard = true;
                return;
            }
        }
        if (const auto seen = lines_.find(tag); seen != lines_.end()) {
            error(number, "tag \"" + tag + "\" is already defined at line " + std::to_string(seen->second));
            block_->discard = true;
            return;
        }
        // Noted before the texts are read, so a repeat is found even if this block turns out
        // incomplete.
        lines_[tag] = number;
    }

    void finishBlock() {
        if (!block_) return;
        Block b = std::move(*block_);
        block_.reset();
        target_ = nullptr;
        if (b.discard) return;
        if (!b.german) error(b.line, "tag \"" + b.tag + "\" has no German text (de = ...)");
        if (!b.english) error(b.line, "tag \"" + b.tag + "\" has no English text (en = ...)");
        if (b.german && b.english) result_.push_back({b.tag, std::move(*b.german), std::move(*b.english), file_, b.line});
    }

    std::string_view content_;
    const std::string& file_;
    SourceErrors& errors_;
    std::vector<MessageText> result_;
    std::map<std::string, int> lines_;
    std::optional<Block> block_;
    std::string* target_ = nullptr;
    bool pending_ = false;
    int pendingLine_ = 0;
};

}  // namespace

std::vector<MessageText> parseMessageSource(std::string_view content, const std::string& fileName,
                                            SourceErrors& errors) {
    return Parser(content, fileName, errors).run();
}

std::vector<MessageText> readMessageSources(const std::vector<std::string>& paths, SourceErrors& errors) {
    std::vector<MessageText> all;
    std::map<std::string, const MessageText*> byTag;
    for (const auto& path : paths) {
        std::string content;
        if (!readTextFile(path, content, errors)) continue;
        for (auto& text : parseMessageSource(content, path, errors)) all.push_back(std::move(text));
    }
    // This needs a second pass: byTag keeps pointers into all, which would dangle if all grew
    // after they were taken. Repeats within one parsed file were dropped by the parser, so what
    // shows here is a tag from two entries of paths.
    for (const auto& text : all) {
        const auto [it, fresh] = byTag.emplace(text.tag, &text);
        if (!fresh) {
            errors.push_back({text.file, text.line,
                              "tag \"" + text.tag + "\" is already defined at " + it->second->file + ":" +
                                  std::to_string(it->second->line)});
        }
    }
    // Repeats across files stay in the result, so callers must look at errors before using it.
    return all;
}

}  // namespace dbsource

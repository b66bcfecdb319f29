// Table rows and cell markup read for the list layout.
#include "writer/core/cell_text.h"

#include <algorithm>
#include <cctype>

namespace writer {

namespace {

// The name of the tag that starts at `at` (after '<' and an optional '/'), lower case.
std::string tagName(std::string_view html, std::size_t at)
{
    // Stops at the first character that is not a letter or digit, so "TD class=x" gives "td", and
    // a comment or a place that starts with '/' gives an empty name. The casts keep bytes above
    // 0x7f from reaching isalnum as negative values, which is undefined.
    std::string name;
    for (std::size_t end = at; end < html.size() && std::isalnum(static_cast<unsigned char>(html[end])); ++end)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[end])));
    return name;
}

// The character that a reference such as "&amp;" or "&#252;" stands for; empty when unknown.
QString characterReference(std::string_view name)
{
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        // "#252" leaves "252" for base 10 and "#xFC" leaves "FC" for base 16; both give the same
        // letter. The limit of six digits keeps the number small enough for strtoul.
        const std::string digits(name.substr(hex ? 2 : 1));
        if (digits.empty() || digits.size() > 6)
            return {};
        char* end = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // The end pointer must be at the end of the digits, so "12z" is refused as a whole and not
        // read as 12.
        if (*end != '\0' || code == 0 || code > 0x10FFFF)
            return {};
        const char32_t character = static_cast<char32_t>(code);
        // Characters above 0xFFFF become two QChars here, which a single QChar could not hold.
        return QString::fromUcs4(&character, 1);
    }
    static const std::pair<std::string_view, char16_t> names[] = {
        {"amp", u'&'},   {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},  {"apos", u'\''},
        {"nbsp", 0xA0}, {"middot", 0xB7}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"euro", 0x20AC}};
    for (const auto& [known, character] : names)
        if (name == known)
            return QString(QChar(character));
    return {};
}

// Builds the lines of one cell.
class LineBuilder {
public:
    // Takes the piece word by word: a run of blanks becomes one blank between words.
    void text(QStringView piece)
    {
        // The no-break space is not in this list, so it stays inside a word and is never
        // collapsed.
        const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        for (qsizetype at = 0; at < piece.size();) {
            if (blank(piece[at])) {
                // The blank is only remembered, and written once another word follows. Blanks at
                // the start or end of a line thus vanish, while one between two pieces, as in "one
                // <b>two</b>", survives the call.
                pendingBlank_ = !current_.text.isEmpty();
                ++at;
                continue;
            }
            qsizetype end = at + 1;
            while (end < piece.size() && !blank(piece[end]))
                ++end;
            // The blank takes the style of the word after it: "one <b>two</b>" gives a plain run
            // of length 3 and a bold run that starts at 3 with length 4.
            if (pendingBlank_)
                append(u" ");
            pendingBlank_ = false;
            append(piece.mid(at, end - at));
            at = end;
        }
    }

    void endLine()
    {
        // Has to come before the move below, which takes the text away.
        current_.keepWhole = KeepsWhole(current_.text);
        lines_.push_back(std::move(current_));
        current_ = {};
        pendingBlank_ = false;
    }

    // A block tag ends the line that holds text; an empty one stays open.
    void endBlock()
    {
        // Called for opening and closing block tags alike, so "<p>a</p><p>b</p>" gives two lines
        // with no empty one between them. A br calls endLine directly and can leave an empty line.
        if (!current_.text.isEmpty())
            endLine();
    }

    std::vector<CellLine> finish()
    {
        // There is at least one line, even for an empty cell, and a br at the very end adds no
        // further one. The lines are moved out, so the builder is not to be used afterwards.
        if (!current_.text.isEmpty() || lines_.empty())
            endLine();
        return std::move(lines_);
    }

    // Depths rather than flags, so that closing an inner tag does not end the style of an outer
    // one. They carry on across line ends.
    int bold = 0, italic = 0, underline = 0;

private:
    void append(QStringView word)
    {
        const bool b = bold > 0, i = italic > 0, u = underline > 0;
        // A run is extended while all three styles stay the same. Runs follow one another without
        // gaps and cover the whole line, with start and length counted in QChars.
        if (current_.runs.empty() || current_.runs.back().bold != b || current_.runs.back().italic != i ||
            current_.runs.back().underline != u)
            current_.runs.push_back({static_cast<int>(current_.text.size()), 0, b, i, u});
        current_.text += word;
        current_.runs.back().length += static_cast<int>(word.size());
    }

    std::vector<CellLine> lines_;
    CellLine current_;
    bool pendingBlank_ = false;
};

}  // namespace

std::vector<std::vector<RowCell>> SplitRows(std::string_view html)
{
    std::vector<std::vector<RowCell>> rows;
    for (std::size_t at = 0; at < html.size();) {
        const std::size_t open = html.find('<', at);
        if (open == std::string::npos)
            break;
        const std::size_t close = html.find('>', open);
        if (close == std::string::npos)
            break;
        // The slash of an end tag is not skipped here, so "</tr>" gives an empty name and only
        // opening tags start rows and cells.
        const std::string name = tagName(html, open + 1);
        if (name == "tr") {
            rows.emplace_back();
        } else if (name == "td" || name == "th") {
            // The cell ends at the next cell, the end of its row or its own end tag.
            std::size_t end = close + 1;
            // Other tags are stepped over and stay in the cell: "<tr><td>a<b>b</b><td>c" gives the
            // cells "a<b>b</b>" and "c".
            for (;;) {
                end = html.find('<', end);
                if (end == std::string::npos) {
                    end = html.size();
                    break;
                }
                const bool closing = end + 1 < html.size() && html[end + 1] == '/';
                const std::string next = tagName(html, end + (closing ? 2 : 1));
                if (next == "td" || next == "th" || next == "tr" || next == "table")
                    break;
                // Moves past this '<', or find would return the same one forever.
                ++end;
            }
            // A cell before the first tr still needs a row to go into.
            if (rows.empty())
                rows.emplace_back();
            rows.back().push_back({name == "th", std::string(html.substr(close + 1, end - close - 1))});
            // Goes on at the tag that ended the cell, not behind it, since that may be the td or
            // tr that opens the next one.
            at = end;
            continue;
        }
        at = close + 1;
    }
    return rows;
}

std::vector<CellLine> ParseCellText(std::string_view html)
{
    LineBuilder builder;
    std::size_t at = 0;
    while (at < html.size()) {
        const char c = html[at];
        if (c == '<') {
            const std::size_t close = html.find('>', at);
            if (close == std::string_view::npos)
                break;
            const bool closing = at + 1 < html.size() && html[at + 1] == '/';
            const std::string name = tagName(html, at + (closing ? 2 : 1));
            const int step = closing ? -1 : 1;
            // Stopping at 0 keeps a stray closing tag from cancelling a later opening one: in
            // "</b><b>x" the x is bold.
            if (name == "b" || name == "strong")
                builder.bold = std::max(0, builder.bold + step);
            else if (name == "i" || name == "em")
                builder.italic = std::max(0, builder.italic + step);
            else if (name == "u")
                builder.underline = std::max(0, builder.underline + step);
            else if (name == "br")
                builder.endLine();
            else if (name == "p" || name == "div" || name == "li" || name == "h1" || name == "h2" || name == "h3")
                builder.endBlock();
            at = close + 1;
        } else if (c == '&') {
            // A semicolon further than ten characters away is taken to be part of the text, not
            // the end of a reference.
            const std::size_t semicolon = html.find(';', at);
            const QString character =
                semicolon != std::string_view::npos && semicolon - at <= 10
                    ? characterReference(html.substr(at + 1, semicolon - at - 1))
                    : QString();
            // An unknown reference leaves its '&' as text, and reading goes on right behind it, so
            // "R&D" stays "R&D" in one word.
            if (character.isEmpty()) {
                builder.text(QStringLiteral("&"));
                ++at;
            } else {
                builder.text(character);
                at = semicolon + 1;
            }
        } else {
            // Both stop characters are ASCII, so a piece never ends in the middle of a UTF-8
            // sequence.
            std::size_t end = at;
            while (end < html.size() && html[end] != '<' && html[end] != '&')
                ++end;
            builder.text(QString::fromUtf8(html.data() + at, static_cast<qsizetype>(end - at)));
            at = end;
        }
    }
    return builder.finish();
}

bool KeepsWhole(const QString& line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return false;
    const bool blanks = text.contains(u' ') || text.contains(QChar(0xA0));
    // An e-mail or web address: one word with an at sign, a scheme or a leading "www.".
    if (!blanks && (text.contains(u'@') || text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                    text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ||
                    text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)))
        return true;
    // A phone number: digits with the signs that numbers are written with, three digits at least.
    int digits = 0;
    for (const QChar c : text) {
        if (c.isDigit())
            ++digits;
        else if (!QStringView(u" +-/().\u00A0").contains(c))
            return false;
    }
    // "+49 (0)30 12" has seven digits and is kept whole, while "10" has too few.
    return digits >= 3;
}

}  // namespace writer

// Reading and writing vCard content lines: UTF-8 check, unfolding, the name, group and
// parameter syntax, the BEGIN/END frame of each card, and folding on output.
#include "wabsync/vcard/vcard.h"

#include "platform/win/text_codec.h"

#include <algorithm>
#include <optional>

namespace vcard {

namespace {

// Turns vCard text into Card objects and back. Reading runs in stages: parseCards has the raw text
// checked as UTF-8, unfold joins the physical lines into logical ones, parseLine splits each
// non-empty one into group, name, parameters and value, and parseCards sorts the results into
// cards by their BEGIN and END. Writing goes the other way through CardTextWriter, which builds
// one full line in a reused buffer and then folds it into the output string. Caret escapes are
// resolved on reading and put back on writing, while property values keep their backslash escapes.
// Errors travel up with the number of a physical line.
constexpr std::size_t kMaxLineOctets = 75;

// Spelled out as ASCII ranges, so the locale has no say. Group, property and parameter names are
// all held to this set; a dot is outside it, so "a.b.TEL" fails: the group is "a" and the
// remaining name "b.TEL" is not valid.
bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isValidName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar);
}

bool isControl(char c)
{
    // The cast matters where char is signed: an octet of a UTF-8 character, such as 0xC3, would be
    // negative there and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

// A logical (unfolded) line and the physical line it began on.
struct LogicalLine {
    std::string text;
    // Kept through unfolding, so an error in a continuation is reported on the line where the
    // logical line starts.
    int line = 0;
};

bool fail(ParseError* error, int line, std::string message)
{
    if (error)
        *error = ParseError{line, std::move(message)};
    return false;
}

// Checks the text is UTF-8 without NUL; on failure names the line of the first fault.
bool checkEncoding(std::string_view text, ParseError* error)
{
    int line = 1;
    // Runs on the raw text before unfolding, so a multi-byte character split by a fold is refused
    // here rather than joined again later.
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        const std::size_t step = win::decodeUtf8Step(text, pos, &code);
        if (step == 0)
            return fail(error, line, "the text is not valid UTF-8");
        if (code == 0)
            return fail(error, line, "the text holds a NUL character");
        if (code == '\n')
            ++line;
        pos += step;
    }
    return true;
}

// Splits at LF (a CR right before it belongs to the line break) and joins continuation lines,
// those beginning with a space or a tab, to the line before them without that one character.
bool unfold(std::string_view text, std::vector<LogicalLine>& lines, ParseError* error)
{
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // The last line may lack its line break; it then runs to the end of the text and is
        // handled like the others.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view physical = text.substr(start, end - start);
        if (!physical.empty() && physical.back() == '\r')
            physical.remove_suffix(1);
        ++number;
        start = next;
        // One CR before the line break is already gone, so a CR found now is inside the line, or
        // is the first of two at its end.
        if (physical.find('\r') != std::string_view::npos)
            return fail(error, number, "a carriage return stands inside a line");
        if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            if (lines.empty())
                return fail(error, number, "a continuation line has no line before it");
            lines.back().text.append(physical.substr(1));
            continue;
        }
        lines.push_back(LogicalLine{std::string(physical), number});
    }
    return true;
}

// Resolves the caret escapes of a parameter value: ^n line break, ^^ caret, ^' double quote.
std::string decodeCaret(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A caret at the very end, or before a character that forms no escape, falls through and
        // is kept as it stands: "^x" stays "^x".
        if (raw[i] == '^' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '^' || next == '\'') {
                out += next == '^' ? '^' : '"';
                // Skipping the second character keeps it from starting another escape: "^^n" gives
                // a caret and then the letter n, not a caret and a line break.
                ++i;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

// Appends the parameter value with the caret escapes (^^, ^', ^n) and no other control.
void appendCaretEncoded(std::string& out, std::string_view value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The caret has to be doubled, or a value that really contains "^n" would come back as a
        // line break.
        if (c == '^') {
            out += "^^";
        } else if (c == '"') {
            out += "^'";
        } else if (c == '\r' || c == '\n') {
            out += "^n";
            // CR LF counts as one line break and gives a single "^n"; a CR or LF alone gives one
            // too.
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else if (!isControl(c)) {
            out += c;
        }
    }
}

// Reads one parameter value starting at pos (quoted or not); pos ends on the character after it.
bool readParameterValue(std::string_view line, std::size_t& pos, std::string& value, std::string& problem)
{
    if (pos < line.size() && line[pos] == '"') {
        // Between the quotes only the next double quote ends the value, so commas, semicolons and
        // colons belong to it. A literal quote can stand there only as the escape ^'.
        const std::size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) {
            problem = "a quoted parameter value is not closed";
            return false;
        }
        value = decodeCaret(line.substr(pos + 1, close - pos - 1));
        // This may be the end of the line, so the caller has to compare pos with the line's size
        // before it looks at the character.
        pos = close + 1;
        return true;
    }
    const std::size_t end = line.find_first_of(",;:\"", pos);
    if (end == std::string_view::npos) {
        problem = "the line has no ':' before its value";
        return false;
    }
    if (line[end] == '"') {
        problem = "a double quote stands inside an unquoted parameter value";
        return false;
    }
    value = decodeCaret(line.substr(pos, end - pos));
    pos = end;
    return true;
}

// Parses one unfolded content line; on failure `problem` says why.
std::optional<Property> parseLine(std::string_view line, std::string& problem)
{
    // Example: item1.TEL;TYPE=work,"a:b":+1 is cut at the first ';', giving group "item1" and name
    // "TEL". The parameter TYPE gets the values "work" and "a:b", since the quoted colon does not
    // end the value, and "+1" is left as the property's value.
    Property property;
    const std::size_t nameEnd = line.find_first_of(";:");
    if (nameEnd == std::string_view::npos) {
        problem = "the line has no ':' before its value";
        return std::nullopt;
    }
    std::string_view name = line.substr(0, nameEnd);
    // The dot is looked for only before the first ';' or ':', so dots in parameters and values are
    // not taken for a group. An empty group, as in ".TEL", is refused by the name check.
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        property.group = std::string(name.substr(0, dot));
        name = name.substr(dot + 1);
        if (!isValidName(property.group)) {
            problem = "the group name \"" + property.group + "\" is not valid";
            return std::nullopt;
        }
    }
    if (!isValidName(name)) {
        problem = "the property name \"" + std::string(name) + "\" is not valid";
        return std::nullopt;
    }
    property.name = std::string(name);

    std::size_t pos = nameEnd;
    // At each test pos stands on ';' or ':'. The check at the end of the body ensures this, which
    // makes the index valid and leaves pos on the ':' when the loop ends.
    while (line[pos] == ';') {
        // Searching for ';' and ':' as well as '=' stops a parameter without '=' from borrowing
        // the '=' of a later one.
        const std::size_t equals = line.find_first_of("=;:", pos + 1);
        const std::string parameterName(line.substr(pos + 1, (equals == std::string_view::npos ? line.size() : equals) - pos - 1));
        if (equals == std::string_view::npos || line[equals] != '=') {
            problem = "the parameter \"" + parameterName + "\" has no '='";
            return std::nullopt;
        }
        if (!isValidName(parameterName)) {
            problem = "the parameter name \"" + parameterName + "\" is not valid";
            return std::nullopt;
        }
        Parameter parameter{parameterName, {}};
        pos = equals + 1;
        // One round per comma-separated value. An empty value is kept as an empty string, so
        // "TYPE=a,,b" yields three values.
        for (;;) {
            std::string value;
            if (!readParameterValue(line, pos, value, problem))
                return std::nullopt;
            parameter.values.push_back(std::move(value));
            if (pos >= line.size() || line[pos] != ',')
                break;
            ++pos;
        }
        property.parameters.push_back(std::move(parameter));
        if (pos >= line.size() || (line[pos] != ';' && line[pos] != ':')) {
            problem = "a parameter value is followed by text that is neither ';' nor ':'";
            return std::nullopt;
        }
    }
    // With nothing after the ':' pos + 1 equals the size, which substr accepts, and the value is
    // empty.
    property.value = std::string(line.substr(pos + 1));
    return property;
}

// Meant for a value already caret-encoded: its double quotes have become ^' by then, so only the
// separators call for quoting. Without the quotes, the one value "x,y" would be read back as two.
bool needsQuotes(std::string_view value)
{
    return value.find_first_of(",;:") != std::string_view::npos;
}

// The number of octets of the line that may go into a segment of at most `room` octets
// starting at `start`: never inside a UTF-8 character, never right after an escaping
// backslash, and always at least one character.
std::size_t segmentLength(std::string_view line, std::size_t start, std::size_t room)
{
    if (line.size() - start <= room)
        return line.size() - start;
    // More than room octets remain, so line[cut] exists. If it is a continuation octet, the cut
    // moves back to the start of that character: with room 75 and a two-octet character at offsets
    // 74 and 75, the segment is 74 octets.
    std::size_t cut = start + room;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    std::size_t backslashes = 0;
    while (cut - backslashes > start && line[cut - backslashes - 1] == '\\')
        ++backslashes;
    // An odd run of backslashes means the last one escapes the character after the cut, so it
    // moves to the next segment; an even run consists of complete pairs and stays. The backslash
    // is a single octet, so the cut remains on a character boundary.
    if (backslashes % 2 == 1 && cut - 1 > start)
        --cut;
    // A length of zero would keep appendFolded looping without end, so at least one octet is taken
    // here.
    if (cut == start) {  // one character longer than the room: keep it whole
        cut = start + 1;
        while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            ++cut;
    }
    return cut - start;
}

}  // namespace

// Only A to Z are folded; other octets must match exactly. The sizes are compared first because
// std::equal takes the length from the first range alone.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::vector<std::string> Property::parameterValues(std::string_view parameterName) const
{
    // Values of repeated parameters are joined in line order, so TYPE=a;TYPE=b gives the same list
    // as TYPE=a,b.
    std::vector<std::string> values;
    for (const Parameter& parameter : parameters) {
        if (sameName(parameter.name, parameterName))
            values.insert(values.end(), parameter.values.begin(), parameter.values.end());
    }
    return values;
}

bool Property::hasParameterValue(std::string_view parameterName, std::string_view wanted) const
{
    // Asked for every slot of every card: looks through the values where they are, no copy.
    return std::any_of(parameters.begin(), parameters.end(), [&](const Parameter& parameter) {
        return sameName(parameter.name, parameterName)
               && std::any_of(parameter.values.begin(), parameter.values.end(),
                              [&](const std::string& v) { return sameName(v, wanted); });
    });
}

void Property::setParameter(std::string_view parameterName, std::vector<std::string> values)
{
    auto it = std::find_if(parameters.begin(), parameters.end(),
                           [&](const Parameter& p) { return sameName(p.name, parameterName); });
    if (values.empty()) {
        if (it != parameters.end())
            parameters.erase(it);
        return;
    }
    // An existing parameter keeps its place and the spelling of its name; only its values change.
    if (it == parameters.end())
        parameters.push_back(Parameter{std::string(parameterName), std::move(values)});
    else
        it->values = std::move(values);
}

const Property* Card::find(std::string_view name) const
{
    for (const Property& property : properties) {
        if (sameName(property.name, name))
            return &property;
    }
    return nullptr;
}

Property* Card::find(std::string_view name)
{
    // Casting const away is sound because this overload runs only on a non-const Card. The pointer
    // leads into the properties vector, so adding or removing properties can invalidate it.
    return const_cast<Property*>(static_cast<const Card*>(this)->find(name));
}

void Card::removeAll(std::string_view name)
{
    std::erase_if(properties, [&](const Property& p) { return sameName(p.name, name); });
}

bool parseCards(std::string_view text, std::vector<Card>& cards, ParseError* error)
{
    cards.clear();
    std::vector<LogicalLine> lines;
    if (!checkEncoding(text, error) || !unfold(text, lines, error))
        return false;

    // Finished cards gather here and reach the caller's vector only after the whole text has
    // passed, so an error in a later card does not leave the earlier ones behind.
    std::vector<Card> read;
    std::optional<Card> open;
    int openedOn = 0;
    for (const LogicalLine& line : lines) {
        if (line.text.empty())
            continue;
        std::string problem;
        std::optional<Property> property = parseLine(line.text, problem);
        if (!property)
            return fail(error, line.line, problem);
        if (sameName(property->name, "BEGIN")) {
            if (open)
                return fail(error, line.line, "a BEGIN stands inside the card begun on line " + std::to_string(openedOn));
            if (!sameName(property->value, "VCARD"))
                return fail(error, line.line, "BEGIN:" + property->value + " does not begin a vCard");
            open.emplace();
            openedOn = line.line;
            continue;
        }
        if (sameName(property->name, "END")) {
            if (!open)
                return fail(error, line.line, "an END stands outside any card");
            if (!sameName(property->value, "VCARD"))
                return fail(error, line.line, "END:" + property->value + " does not end the vCard");
            // Checked at END, so VERSION may stand anywhere in the card. The errors name the BEGIN
            // line, since they concern the card as a whole.
            const Property* version = open->find("VERSION");
            if (!version)
                return fail(error, openedOn, "the card has no VERSION");
            if (version->value != "4.0" && version->value != "3.0")
                return fail(error, openedOn, "vCard version " + version->value + " is not supported");
            read.push_back(std::move(*open));
            // Moving the card out leaves the optional engaged; without the reset the next BEGIN
            // would be refused as nested.
            open.reset();
            continue;
        }
        if (!open)
            return fail(error, line.line, "a property stands outside any card");
        open->properties.push_back(std::move(*property));
    }
    if (open)
        return fail(error, openedOn, "the card begun here has no END");
    // No single line is at fault here, so the line number is 0.
    if (read.empty())
        return fail(error, 0, "the text holds no vCard");
    cards = std::move(read);
    return true;
}

namespace {

// Appends the line folded at 75 octets.
void appendFolded(std::string& out, std::string_view line)
{
    std::size_t pos = 0;
    std::size_t room = kMaxLineOctets;
    // The body runs once even for an empty line. The room drops to 74 after the first segment
    // because the leading space counts towards the 75: a 200-octet ASCII line becomes segments of
    // 75, 74 and 51 octets.
    do {
        const std::size_t length = segmentLength(line, pos, room);
        if (pos > 0)
            out += "\r\n ";
        out.append(line.substr(pos, length));
        pos += length;
        room = kMaxLineOctets - 1;
    } while (pos < line.size());
}

}  // namespace

std::string foldLine(std::string_view line)
{
    std::string out;
    // Each fold adds three octets for at most 74 of content, which size / 24 roughly covers; this
    // affects only reallocation, not the result.
    out.reserve(line.size() + line.size() / 24 + 4);
    appendFolded(out, line);
    return out;
}

CardTextWriter::CardTextWriter(std::string& out) : out_(out)
{
    // The frame opens on construction, so the caller adds the properties next and calls end()
    // once. The writer holds only a reference, so the string must outlive it.
    out_ += "BEGIN:VCARD\r\n";
}

void CardTextWriter::property(std::string_view group, std::string_view name, const std::vector<Parameter>& parameters,
                              std::string_view value)
{
    line_.clear();
    if (!group.empty()) {
        line_ += group;
        line_ += '.';
    }
    // Group and names go out unchecked; the caller must pass ones that isValidName accepts, or
    // parseCards will refuse the text.
    line_ += name;
    for (const Parameter& parameter : parameters) {
        line_ += ';';
        line_ += parameter.name;
        line_ += '=';
        for (std::size_t i = 0; i < parameter.values.size(); ++i) {
            if (i > 0)
                line_ += ',';
            value_.clear();
            appendCaretEncoded(value_, parameter.values[i]);
            const bool quoted = needsQuotes(value_);
            if (quoted)
                line_ += '"';
            line_ += value_;
            if (quoted)
                line_ += '"';
        }
    }
    line_ += ':';
    // A raw line break would end the content line early, so CR and LF become blanks too; breaks
    // meant as text must arrive already escaped. Tabs stay.
    for (const char c : value)
        line_ += isControl(c) ? ' ' : c;
    appendFolded(out_, line_);
    out_ += "\r\n";
}

void CardTextWriter::end()
{
    out_ += "END:VCARD\r\n";
}

std::string writeCard(const Card& card)
{
    std::string out;
    out.reserve(512);
    // One line buffer for every property: a card is written without a string per line.
    CardTextWriter writer(out);
    // No VERSION is added here: it has to be among the card's properties for parseCards to accept
    // the text again.
    for (const Property& property : card.properties)
        writer.property(property.group, property.name, property.parameters, property.value);
    writer.end();
    return out;
}

}  // namespace vcard

// vCard 4.0 cards as content lines: reading a stream of cards (unfolding, groups, parameters
// with quoted and multiple values, BEGIN/END checked) and writing them back (CRLF, folded at 75
// octets on character boundaries). Values stay in their escaped form on the property, so a
// property this code does not understand is written back exactly as it was read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcard {

// One parameter: its name as written and its values, unquoted and with the caret escapes
// (^n, ^^, ^') resolved.
struct Parameter {
    std::string name;
    std::vector<std::string> values;
};

// One content line. `value` is the value as it stands on the unfolded line (still escaped);
// vcard_text.h reads and builds it.
struct Property {
    std::string group;  // empty when the line has none
    std::string name;
    std::vector<Parameter> parameters;
    std::string value;

    // The values of the parameter (name compared without regard to case), empty when absent.
    std::vector<std::string> parameterValues(std::string_view parameterName) const;
    // True when a parameter of that name holds the value (both compared without regard to case).
    bool hasParameterValue(std::string_view parameterName, std::string_view wanted) const;
    // Replaces the parameter's values, adding the parameter when absent; no values removes it.
    void setParameter(std::string_view parameterName, std::vector<std::string> values);
};

// One card: its properties in file order, without BEGIN and END (VERSION is among them).
struct Card {
    std::vector<Property> properties;

    // The first property of that name (without regard to case), or null.
    const Property* find(std::string_view name) const;
    Property* find(std::string_view name);
    // Removes every property of that name.
    void removeAll(std::string_view name);
};

// Why input was refused: the line (1-based, counted in the input before unfolding) and a text.
struct ParseError {
    int line = 0;
    std::string message;
};

// Reads every card of the text. False with the reason for text that is not UTF-8, holds a NUL,
// has a line that is no content line, a BEGIN or END out of place, a nested card, a card
// without VERSION or with a version other than 3.0 and 4.0, or no card at all; `cards` is then
// left empty.
bool parseCards(std::string_view text, std::vector<Card>& cards, ParseError* error = nullptr);

// The card as text: BEGIN:VCARD, its properties, END:VCARD, each line ended by CRLF and
// folded so no line exceeds 75 octets.
std::string writeCard(const Card& card);

// Writes a card's text line by line, for a writer that holds no Card (a new card made straight
// from its values): the same text writeCard gives for a card of those properties.
class CardTextWriter {
public:
    // Appends BEGIN:VCARD to `out`, which receives every later line.
    explicit CardTextWriter(std::string& out);
    // One property as writeCard writes it: parameter values caret-escaped and quoted where
    // needed, controls in the value written as blanks, the line folded, ended by CRLF.
    void property(std::string_view group, std::string_view name, const std::vector<Parameter>& parameters,
                  std::string_view value);
    // Appends END:VCARD.
    void end();

private:
    std::string& out_;
    std::string line_;   // reused for every line
    std::string value_;  // reused for every parameter value
};

// One content line (without its line break) folded at 75 octets: CRLF followed by one space
// before each continuation, never inside a UTF-8 character or between a backslash and the
// character it escapes.
std::string foldLine(std::string_view line);

// True when the names are equal without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);

}  // namespace vcard

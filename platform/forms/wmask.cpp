// Input-mask rules of masked text boxes.
#include "platform/forms/wmask.h"

#include "platform/win/entry_date.h"

#include <cctype>
#include <vector>

namespace {

// Splits a mask into slots, one for each character of the shown text, and walks that text beside
// them by index. parse decides what is place and what is literal for the extracting, formatting
// and counting functions and for the Qt mask. MaskWithDateSeparator instead rewrites the mask
// text, and MaskPastedDate uses it to recognise a date mask. No state is kept between calls.
struct Slot {
    bool place;   // an input place, else a literal
    char literal;
};

// A backslash at the very end has nothing to escape and becomes a literal itself. An unescaped "/"
// is an ordinary literal here, so a caller wanting the language's separator runs
// MaskWithDateSeparator first.
std::vector<Slot> parse(const std::string& mask) {
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (c == '\\' && i + 1 < mask.size()) slots.push_back({false, mask[++i]});
        else if (c == '#') slots.push_back({true, 0});
        else slots.push_back({false, c});
    }
    return slots;
}

// The cast matters: std::isdigit is undefined for negative values, which bytes above 127 can be as
// plain char.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string MaskExtractInput(const std::string& mask, const std::string& shown) {
    std::string input;
    auto slots = parse(mask);
    for (std::size_t i = 0; i < slots.size() && i < shown.size(); ++i)
        if (slots[i].place && isDigit(shown[i])) input += shown[i];
    return input;
}

std::string MaskPlaces(const std::string& mask, const std::string& shown) {
    std::string places;
    auto slots = parse(mask);
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].place) places += i < shown.size() && isDigit(shown[i]) ? shown[i] : ' ';
    return places;
}

std::string MaskShownInPlace(const std::string& mask, const std::string& shown) {
    std::string text;
    for (const Slot& slot : parse(mask)) {
        // Each slot appends exactly one character, so the length so far is the index of the
        // current slot.
        const std::size_t i = text.size();
        if (!slot.place) text += slot.literal;
        else text += i < shown.size() && isDigit(shown[i]) ? shown[i] : ' ';
    }
    return text;
}

std::string MaskFormat(const std::string& mask, const std::string& input, char blank) {
    std::string digits;
    for (char c : input)
        if (isDigit(c)) digits += c;
    std::string shown;
    // Digits beyond the last place are dropped: "12345" in "##:##" shows "12:34".
    std::size_t next = 0;
    for (const Slot& slot : parse(mask)) {
        if (!slot.place) shown += slot.literal;
        else shown += next < digits.size() ? digits[next++] : blank;
    }
    return shown;
}

std::string MaskToQtInputMask(const std::string& mask) {
    std::string qt;
    for (const Slot& slot : parse(mask)) {
        if (slot.place) qt += '0';
        else {
            // Escaping every literal keeps Qt from reading one such as "A" or "9" as a mask
            // character: "##:##" becomes "00\:00;_".
            qt += '\\';
            qt += slot.literal;
        }
    }
    return qt + ";_";
}

std::string MaskWithDateSeparator(const std::string& mask, char separator) {
    std::string shown;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        // An escaped pair is copied whole, so its slash never reaches the separator branch.
        if (mask[i] == '\\' && i + 1 < mask.size()) {
            shown += mask[i];
            shown += mask[++i];
        } else if (mask[i] == '/') {
            shown += '\\';
            shown += separator;
        } else {
            shown += mask[i];
        }
    }
    return shown;
}

int MaskPlaceCount(const std::string& mask) {
    int count = 0;
    for (const Slot& slot : parse(mask)) count += slot.place ? 1 : 0;
    return count;
}

std::optional<std::string> MaskPastedDate(const std::string& mask, const std::string& pasted) {
    // Each unescaped "/" grows to two characters, so a changed mask proves there is one, even for
    // a mask that already has dots.
    const bool dateMask = MaskPlaceCount(mask) == 8 && MaskWithDateSeparator(mask, '.') != mask;
    if (!dateMask) return std::nullopt;
    return win::entryDigitsFromDateText(pasted);
}

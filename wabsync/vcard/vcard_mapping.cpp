// Where each property tag of an entry lives in a vCard (the table is also in docs/platform.md),
// and the two directions of the mapping.
#include "wabsync/vcard/vcard_mapping.h"

#include "wabsync/vcard/vcard_text.h"

#include <algorithm>

namespace wabsync {

namespace {

using vcard::Card;
using vcard::Property;

// Put before a bare member id when writing and taken off when reading, so both directions share
// this one constant. The comparison on reading is case-sensitive; a member with another prefix
// keeps its whole value and, as it holds a colon, is written back without a second prefix.
constexpr std::string_view kMemberPrefix = "urn:uuid:";

bool anyProperty(const Property&) { return true; }
bool hasType(const Property& p, std::string_view type) { return p.hasParameterValue("TYPE", type); }
bool isCell(const Property& p) { return hasType(p, "cell"); }
// Cell wins over fax and fax wins over home, so the four TEL selectors never overlap and each TEL
// line belongs to exactly one tag. A line with TYPE home and fax is therefore read as the business
// fax number, not as the home number.
bool isFax(const Property& p) { return hasType(p, "fax") && !isCell(p); }
bool isHomeVoice(const Property& p) { return hasType(p, "home") && !isFax(p) && !isCell(p); }
// Work means "not home" rather than TYPE=work, so a number without a TYPE is read as the business
// number.
bool isWorkVoice(const Property& p) { return !hasType(p, "home") && !isFax(p) && !isCell(p); }
bool isHomePage(const Property& p) { return hasType(p, "home"); }
// As with the phones, a URL without a TYPE counts as the business page.
bool isWorkPage(const Property& p) { return !hasType(p, "home"); }

enum class ValueKind { Text, Uri };

// A tag held by a whole property value.
struct ValueSlot {
    PropTag tag;
    std::string_view name;
    // Picks this slot's property among those of the same name. Two slots that share a name need
    // selectors that exclude each other, or they would overwrite each other's value.
    bool (*select)(const Property&);
    // TYPE values for a property made by this slot; one that already exists keeps its own. They
    // have to satisfy `select`, otherwise the next write would not find the property and would add
    // a second one.
    std::vector<std::string> newTypes;
    // Text values are escaped and unescaped with backslashes; Uri values are not.
    ValueKind kind = ValueKind::Text;
};

const std::vector<ValueSlot>& valueSlots()
{
    // The order is the order of the lines in a new card, and newValueSlotParameters() is matched
    // to this list by index.
    static const std::vector<ValueSlot> slots = {
        {PropTag::PR_DISPLAY_NAME, "FN", anyProperty, {}},
        {PropTag::PR_TITLE, "TITLE", anyProperty, {}},
        {PropTag::PR_COMMENT, "NOTE", anyProperty, {}},
        {PropTag::PR_LANGUAGE, "LANG", anyProperty, {}},
        {PropTag::PR_EMAIL_ADDRESS, "EMAIL", anyProperty, {}},
        {PropTag::PR_BUSINESS_TELEPHONE_NUMBER, "TEL", isWorkVoice, {"work", "voice"}},
        {PropTag::PR_HOME_TELEPHONE_NUMBER, "TEL", isHomeVoice, {"home", "voice"}},
        {PropTag::PR_MOBILE_TELEPHONE_NUMBER, "TEL", isCell, {"cell"}},
        {PropTag::PR_BUSINESS_FAX_NUMBER, "TEL", isFax, {"work", "fax"}},
        {PropTag::PR_BUSINESS_HOME_PAGE, "URL", isWorkPage, {"work"}, ValueKind::Uri},
        {PropTag::PR_PERSONAL_HOME_PAGE, "URL", isHomePage, {"home"}, ValueKind::Uri},
        {PropTag::PR_KEYWORD, "X-RUR-KEYWORD", anyProperty, {}},
        {PropTag::PR_ADDRTYPE, "X-RUR-ADDRTYPE", anyProperty, {}},
        {PropTag::PR_ACCOUNT, "X-RUR-ACCOUNT", anyProperty, {}},
        {PropTag::PR_CUSTOMER_ID, "X-RUR-CUSTOMER-ID", anyProperty, {}},
        {PropTag::PR_ORGANIZATIONAL_ID_NUMBER, "X-RUR-ORGANIZATIONAL-ID", anyProperty, {}},
        {PropTag::PR_LOCATION, "X-RUR-LOCATION", anyProperty, {}},
        {PropTag::PR_OFFICE_LOCATION, "X-RUR-OFFICE-LOCATION", anyProperty, {}},
    };
    return slots;
}

// Tags held by components of a structured value.
struct StructuredSlot {
    std::string_view name;
    // The number of components written at least. A card that has more keeps them.
    std::size_t components;
    // Pairs of a tag and its component index, counted from 0. Each index must be below
    // `components`, since writeEntryToCard indexes its list without a further check. Components
    // without a tag here, such as index 1 of ADR, are left as the card has them.
    std::vector<std::pair<PropTag, std::size_t>> tags;
    std::vector<std::string> newTypes;
};

const std::vector<StructuredSlot>& structuredSlots()
{
    static const std::vector<StructuredSlot> slots = {
        {"N", 5, {{PropTag::PR_SURNAME, 0}, {PropTag::PR_GIVEN_NAME, 1}}, {}},
        {"ORG", 2, {{PropTag::PR_COMPANY_NAME, 0}, {PropTag::PR_DEPARTMENT_NAME, 1}}, {}},
        {"ADR", 7,
         {{PropTag::PR_POST_OFFICE_BOX, 0}, {PropTag::PR_STREET_ADDRESS, 2}, {PropTag::PR_LOCALITY, 3},
          {PropTag::PR_STATE_OR_PROVINCE, 4}, {PropTag::PR_POSTAL_CODE, 5}, {PropTag::PR_COUNTRY, 6}},
         {"work"}},
    };
    return slots;
}

// A template so that a const card gives a const pointer and a changeable card a changeable one.
// Only the first match is returned, null when there is none. The pointer goes into the card's
// vector, so adding or removing a property can make it invalid.
template <typename CardType>
auto* findSlot(CardType& card, std::string_view name, bool (*select)(const Property&))
{
    auto it = std::find_if(card.properties.begin(), card.properties.end(),
                           [&](const Property& p) { return vcard::sameName(p.name, name) && select(p); });
    return it == card.properties.end() ? nullptr : &*it;
}

// The property must be an element of this card's own list, because its index comes from pointer
// subtraction. Null is accepted and does nothing, so the result of findSlot can be passed straight
// in.
void removeProperty(Card& card, const Property* property)
{
    if (property)
        card.properties.erase(card.properties.begin() + (property - card.properties.data()));
}

// The reference is good only until the list changes again, so callers use it at once. An existing
// property comes back with all its parameters; the types are set only on a new one.
Property& findOrAdd(Card& card, std::string_view name, bool (*select)(const Property&),
                    const std::vector<std::string>& newTypes)
{
    if (Property* existing = findSlot(card, name, select))
        return *existing;
    Property added{"", std::string(name), {}, ""};
    if (!newTypes.empty())
        added.setParameter("TYPE", newTypes);
    card.properties.push_back(std::move(added));
    return card.properties.back();
}

// Accepts the basic and the extended form of a date by collecting digits and skipping hyphens.
// "19850412T1030" stops at the T with eight digits and gives "1985-04-12"; "--0412" has only four
// digits and gives an empty text.
std::string birthdayFromValue(std::string_view value)
{
    std::string digits;
    for (const char c : value.substr(0, std::min<std::size_t>(value.size(), 10))) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != '-')
            break;
    }
    if (digits.size() != 8)
        return {};
    const std::string text = digits.substr(0, 4) + '-' + digits.substr(4, 2) + '-' + digits.substr(6, 2);
    return isValidBirthday(text) ? text : std::string{};
}

std::string memberValue(const std::string& id)
{
    // An id with a colon is taken for a complete URI and gets no prefix: "abc" becomes
    // "urn:uuid:abc", while "mailto:x" stays as it is.
    return id.find(':') == std::string::npos ? std::string(kMemberPrefix) + vcard::uriValue(id) : vcard::uriValue(id);
}

// The parameters a slot's property is made with: TYPE with its new types, or none.
std::vector<vcard::Parameter> newParameters(const std::vector<std::string>& newTypes)
{
    return newTypes.empty() ? std::vector<vcard::Parameter>{} : std::vector<vcard::Parameter>{{"TYPE", newTypes}};
}

// The parameters each slot's property is made with, in the slots' order.
template <typename Slot>
std::vector<std::vector<vcard::Parameter>> newSlotParameters(const std::vector<Slot>& slots)
{
    std::vector<std::vector<vcard::Parameter>> all;
    all.reserve(slots.size());
    for (const Slot& slot : slots)
        all.push_back(newParameters(slot.newTypes));
    return all;
}

// Built once from the slots, so that writing many new cards does not build the same parameter
// lists for each. Entry i belongs to valueSlots()[i].
const std::vector<std::vector<vcard::Parameter>>& newValueSlotParameters()
{
    static const auto parameters = newSlotParameters(valueSlots());
    return parameters;
}

const std::vector<std::vector<vcard::Parameter>>& newStructuredSlotParameters()
{
    static const auto parameters = newSlotParameters(structuredSlots());
    return parameters;
}

// Both writers call this before they change anything, so a refused birthday leaves the card or the
// output text untouched. An empty birthday is valid and means none; `error` may be null.
bool checkBirthday(const std::string& birthday, std::string* error)
{
    if (birthday.empty() || isValidBirthday(birthday))
        return true;
    if (error)
        *error = "the birthday \"" + birthday + "\" is not a date YYYY-MM-DD";
    return false;
}

// Needs a birthday that has passed checkBirthday and is not empty, because the parts are cut at
// fixed places: "1985-04-12" gives "19850412". A much shorter text would make substr throw.
std::string birthdayValue(const std::string& birthday)
{
    return birthday.substr(0, 4) + birthday.substr(5, 2) + birthday.substr(8, 2);
}

}  // namespace

bool isValidBirthday(std::string_view text)
{
    // The length is tested first, so every fixed index used below is in range.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

Entry entryFromCard(const Card& card, std::string_view fallbackId)
{
    Entry entry;
    const Property* uid = card.find("UID");
    // A UID with an empty value counts as missing, so the fallback id is used then too.
    entry.entryId = uid && !uid->value.empty() ? uid->value : std::string(fallbackId);
    if (const Property* kind = card.find("KIND"); kind && vcard::sameName(kind->value, "group"))
        entry.kind = EntryKind::Group;
    for (const ValueSlot& slot : valueSlots()) {
        // Only the first matching property reaches the entry. Later ones stay in the card, where
        // writeEntryToCard leaves them alone.
        if (const Property* p = findSlot(card, slot.name, slot.select))
            entry.setText(slot.tag, slot.kind == ValueKind::Uri ? p->value : vcard::unescapeText(p->value));
    }
    for (const StructuredSlot& slot : structuredSlots()) {
        const Property* p = findSlot(card, slot.name, anyProperty);
        if (!p)
            continue;
        const std::vector<std::string> texts = vcard::structuredTexts(p->value);
        for (const auto& [tag, index] : slot.tags) {
            // A card may hold fewer components than the slot names: "N:Smith" sets the surname and
            // never touches the given name.
            if (index < texts.size())
                entry.setText(tag, texts[index]);
        }
        // The postal address as one text is not a component of ADR but its LABEL parameter, of
        // which the first value is taken.
        if (vcard::sameName(slot.name, "ADR")) {
            const std::vector<std::string> label = p->parameterValues("LABEL");
            if (!label.empty())
                entry.setText(PropTag::PR_POSTAL_ADDRESS, label.front());
        }
    }
    if (const Property* bday = card.find("BDAY"))
        entry.setText(PropTag::PR_BIRTHDAY, birthdayFromValue(bday->value));
    if (const Property* rev = card.find("REV"))
        entry.setText(PropTag::PR_LAST_MODIFICATION_TIME, rev->value);
    // Unlike the EMAIL slot, which takes the first address, these gather all of them: two EMAIL
    // lines a and b give "a;b" and "SMTP;SMTP". writeEntryToCard does not write these lists back.
    std::string mails, types;
    for (const Property& p : card.properties) {
        if (vcard::sameName(p.name, "EMAIL")) {
            mails += (mails.empty() ? "" : ";") + vcard::unescapeText(p.value);
            types += types.empty() ? "SMTP" : ";SMTP";
        } else if (vcard::sameName(p.name, "MEMBER")) {
            const std::string_view value = p.value;
            entry.members.emplace_back(value.starts_with(kMemberPrefix) ? value.substr(kMemberPrefix.size()) : value);
        }
    }
    entry.setText(PropTag::PR_CONTACT_EMAIL_ADDRESSES, mails);
    entry.setText(PropTag::PR_CONTACT_ADDRTYPES, types);
    entry.setText(PropTag::PR_CONTACT_DEFAULT_ADDRESS_INDEX, mails.empty() ? "" : "0");
    return entry;
}

// Changes the card in place: each value is looked up with the selector that reads it, then
// replaced, added or removed. Whatever no slot finds keeps its value and its parameters. Anything
// changed here has to be changed in writeNewCardText as well, which must give the same bytes for
// an empty card.
bool writeEntryToCard(const Entry& entry, Card& card, std::string* error)
{
    const std::string& birthday = entry.text(PropTag::PR_BIRTHDAY);
    if (!checkBirthday(birthday, error))
        return false;
    // Room for every property written below, so the card's list grows once.
    card.properties.reserve(card.properties.size() + valueSlots().size() + structuredSlots().size() + 4
                            + (entry.kind == EntryKind::Group ? entry.members.size() : 0));
    // Goes to the front because vCard 4.0 wants VERSION directly after BEGIN. A version that is
    // already there is kept.
    if (!card.find("VERSION"))
        card.properties.insert(card.properties.begin(), Property{"", "VERSION", {}, "4.0"});
    if (!entry.entryId.empty())
        findOrAdd(card, "UID", anyProperty, {}).value = vcard::uriValue(entry.entryId);
    // A group needs its KIND, so it is added when missing. For other entries only an existing KIND
    // is rewritten; a card without one stays without.
    if (entry.kind == EntryKind::Group)
        findOrAdd(card, "KIND", anyProperty, {}).value = "group";
    else if (Property* kind = card.find("KIND"))
        kind->value = "individual";

    for (const ValueSlot& slot : valueSlots()) {
        const std::string& text = entry.text(slot.tag);
        if (text.empty() && slot.name != "FN") {  // a card always has a formatted name
            // The removal uses the slot's selector too, so clearing the mobile number leaves the
            // TEL lines of the other slots in place.
            removeProperty(card, findSlot(card, slot.name, slot.select));
            continue;
        }
        findOrAdd(card, slot.name, slot.select, slot.newTypes).value =
            slot.kind == ValueKind::Uri ? vcard::uriValue(text) : vcard::escapeText(text);
    }
    for (const StructuredSlot& slot : structuredSlots()) {
        const bool isAddress = vcard::sameName(slot.name, "ADR");
        Property* existing = findSlot(card, slot.name, anyProperty);
        // Split without unescaping, so components that no tag covers go back exactly as they were.
        // With the surname Jones, "Smith;Ann;Maria;;" becomes "Jones;Ann;Maria;;", provided the
        // given name is still Ann.
        std::vector<std::string> components =
            existing ? vcard::splitEscaped(existing->value, ';') : std::vector<std::string>{};
        // Pads a short value and never cuts a long one: "Smith" alone grows to the five components
        // of N.
        components.resize(std::max(components.size(), slot.components));
        for (const auto& [tag, index] : slot.tags)
            components[index] = vcard::escapeText(entry.text(tag));
        const std::string& label = entry.text(PropTag::PR_POSTAL_ADDRESS);
        // The property goes only when the unmapped components are empty as well, so a card with
        // just a middle name keeps its N. An address with nothing but a label also stays, since
        // the label needs an ADR to sit on.
        const bool empty = std::all_of(components.begin(), components.end(), [](const std::string& c) { return c.empty(); })
                           && (!isAddress || label.empty());
        if (empty) {
            // `existing` is still valid here because nothing has changed the list since it was
            // looked up.
            removeProperty(card, existing);
            continue;
        }
        Property& p = findOrAdd(card, slot.name, anyProperty, slot.newTypes);
        p.value = vcard::joinEscaped(components, ';');
        if (isAddress)
            p.setParameter("LABEL", label.empty() ? std::vector<std::string>{} : std::vector<std::string>{label});
    }
    if (birthday.empty())
        card.removeAll("BDAY");
    else
        findOrAdd(card, "BDAY", anyProperty, {}).value = birthdayValue(birthday);
    if (entry.kind == EntryKind::Group) {
        // The member list is replaced as a whole, in the entry's order. For an entry that is not a
        // group, any MEMBER lines stay untouched.
        card.removeAll("MEMBER");
        for (const std::string& member : entry.members)
            card.properties.push_back(Property{"", "MEMBER", {}, memberValue(member)});
    }
    return true;
}

bool writeNewCardText(const Entry& entry, std::string& out, std::string* error)
{
    const std::string& birthday = entry.text(PropTag::PR_BIRTHDAY);
    if (!checkBirthday(birthday, error))
        return false;
    // The properties in the order writeEntryToCard adds them to an empty card. There no slot
    // finds the property of another (each slot of a name selects other types than the ones
    // before it made), so each slot with a text adds its own line and an empty one adds none.
    static const std::vector<vcard::Parameter> none;
    vcard::CardTextWriter writer(out);
    writer.property({}, "VERSION", none, "4.0");
    // One buffer for all values, cleared before each slot, so its memory is reused from line to
    // line.
    std::string value;
    if (!entry.entryId.empty()) {
        vcard::appendUriValue(value, entry.entryId);
        writer.property({}, "UID", none, value);
    }
    if (entry.kind == EntryKind::Group)
        writer.property({}, "KIND", none, "group");
    const std::vector<ValueSlot>& slots = valueSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ValueSlot& slot = slots[i];
        const std::string& text = entry.text(slot.tag);
        if (text.empty() && slot.name != "FN")  // a card always has a formatted name
            continue;
        value.clear();
        if (slot.kind == ValueKind::Uri)
            vcard::appendUriValue(value, text);
        else
            vcard::appendEscapedText(value, text);
        writer.property({}, slot.name, newValueSlotParameters()[i], value);
    }
    const std::vector<StructuredSlot>& structured = structuredSlots();
    for (std::size_t i = 0; i < structured.size(); ++i) {
        const StructuredSlot& slot = structured[i];
        const bool isAddress = vcard::sameName(slot.name, "ADR");
        const std::string& label = entry.text(PropTag::PR_POSTAL_ADDRESS);
        // The components in their order, each escaped, joined by ';'.
        value.clear();
        // Starts as true unless there is a label to carry, and can only turn false in the loop
        // below.
        bool empty = !isAddress || label.empty();
        // Every component gets its separator even when no tag fills it: surname Smith and given
        // name Ann give "Smith;Ann;;;", five components as in writeEntryToCard.
        for (std::size_t index = 0; index < slot.components; ++index) {
            if (index > 0)
                value += ';';
            for (const auto& [tag, at] : slot.tags) {
                if (at == index) {
                    // Tests what was written rather than the text itself. A text made only of
                    // control characters escapes to nothing and must count as empty, as it does in
                    // writeEntryToCard.
                    const std::size_t before = value.size();
                    vcard::appendEscapedText(value, entry.text(tag));
                    empty = empty && value.size() == before;
                }
            }
        }
        if (empty)
            continue;
        if (isAddress && !label.empty()) {
            // A copy, since the list is shared by all cards. LABEL follows TYPE, the order in
            // which writeEntryToCard sets them.
            std::vector<vcard::Parameter> parameters = newStructuredSlotParameters()[i];
            parameters.push_back(vcard::Parameter{"LABEL", {label}});
            writer.property({}, slot.name, parameters, value);
        } else {
            writer.property({}, slot.name, newStructuredSlotParameters()[i], value);
        }
    }
    if (!birthday.empty())
        writer.property({}, "BDAY", none, birthdayValue(birthday));
    if (entry.kind == EntryKind::Group) {
        for (const std::string& member : entry.members)
            writer.property({}, "MEMBER", none, memberValue(member));
    }
    writer.end();
    return true;
}

}  // namespace wabsync

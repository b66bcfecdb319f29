// The notice of a take-back of unfinished changes, in the words of the UI texts.
#include "base/journal/taken_back_text.h"

#include "platform/win/format_message.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace journal {
namespace {

std::string runText(const std::string& kind, const std::function<std::string(const std::string& tag)>& text)
{
    std::string known = "changes";
    for (const char* run : runkind::kAll)
        if (kind == std::string_view(run))
            known = run;
    return text("contact_takenback_" + known);
}

using TextOf = std::function<std::string(const std::string& tag)>;

bool isRecordTable(const std::string& table)
{
    return table == "address" || table == "person";
}

// The fields of a change to an address or person in the words of its page, and the record: "the
// change of the field City of the address “Probe GmbH”".
std::string recordFieldsText(const ChangeSummary& change, const TextOf& text, const ChangeWords& words)
{
    std::vector<std::string> shown;
    for (const std::string& field : change.fields) {
        // The change date goes along with every edit of an address; the user changed the rest.
        if (field == "datechanged" && change.fields.size() > 1)
            continue;
        std::string caption = words.caption ? words.caption(change.table, field) : std::string();
        caption = caption.empty() ? field : caption;
        if (std::find(shown.begin(), shown.end(), caption) == shown.end())
            shown.push_back(std::move(caption));
    }
    std::string fields;
    for (const std::string& caption : shown)
        fields += (fields.empty() ? "" : ", ") + caption;
    const std::optional<std::string> name =
        words.record && change.row != 0 ? words.record(change.table, change.row) : std::nullopt;
    const std::string record = name && !name->empty()
                                   ? win::formatMessage(text("contact_takenback_the" + change.table), {*name})
                                   : text("contact_takenback_an" + change.table);
    return win::formatMessage(text(shown.size() == 1 ? "contact_takenback_fieldchange" : "contact_takenback_fieldschange"),
                              {fields, record});
}

// A single change in words: a new address, the fields changed, a raised id mark.
std::string changeText(const ChangeSummary& change, const TextOf& text, const ChangeWords& words)
{
    if (change.verb == ChangeSummary::Verb::Update && isRecordTable(change.table))
        return recordFieldsText(change, text, words);
    std::string fields;
    for (const std::string& field : change.fields)
        fields += (fields.empty() ? "" : ", ") + field;
    switch (change.verb) {
    case ChangeSummary::Verb::Insert:
        if (change.table == "address" || change.table == "person")
            return text("contact_takenback_new" + change.table);
        return win::formatMessage(text("contact_takenback_newrow"), {change.table});
    case ChangeSummary::Verb::Update:
        return win::formatMessage(text("contact_takenback_changedfields"), {fields, change.table});
    case ChangeSummary::Verb::Delete:
        return win::formatMessage(text("contact_takenback_deletion"), {change.table});
    case ChangeSummary::Verb::IdMark:
        return text("contact_takenback_idmark");
    case ChangeSummary::Verb::Other:
        break;
    }
    return text("contact_takenback_otherchange");
}

}  // namespace

std::string takenBackText(const TakenBack& taken, const std::function<std::string(const std::string& tag)>& text,
                          const ChangeWords& words)
{
    std::string notice;
    auto add = [&notice](const std::string& part) {
        notice += (notice.empty() ? "" : "\r\n\r\n") + part;
    };
    if (taken.records > 0)
        add(win::formatMessage(text(taken.records == 1 ? "contact_takenback_one" : "contact_takenback"),
                               {taken.records, runText(taken.kind, text)}));
    if (taken.refused > 0)
        add(win::formatMessage(text(taken.refused == 1 ? "contact_takenback_refused_one" : "contact_takenback_refused"),
                               {taken.refused, runText(taken.refusedKind, text)}));
    for (const ChangeSummary& change : taken.changes)
        add(win::formatMessage(text("contact_takenback_single"), {changeText(change, text, words)}));
    return notice;
}

}  // namespace journal

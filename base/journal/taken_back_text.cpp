// The notice of a take-back of unfinished changes, in the words of the UI texts.
#include "base/journal/taken_back_text.h"

#include "platform/win/format_message.h"

#include <string_view>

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

// A single change in words: a new address, the fields changed, a raised id mark.
std::string changeText(const ChangeSummary& change, const std::function<std::string(const std::string& tag)>& text)
{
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

std::string takenBackText(const TakenBack& taken, const std::function<std::string(const std::string& tag)>& text)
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
        add(win::formatMessage(text("contact_takenback_single"), {changeText(change, text)}));
    return notice;
}

}  // namespace journal

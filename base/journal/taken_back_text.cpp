// The notice of a take-back of unfinished changes, in the words of the UI texts.
#include "base/journal/taken_back_text.h"

#include "platform/win/format_message.h"

#include <string_view>

namespace journal {

std::string takenBackText(const TakenBack& taken, const std::function<std::string(const std::string& tag)>& text)
{
    std::string kind = "changes";
    for (const char* known : runkind::kAll)
        if (taken.kind == std::string_view(known))
            kind = known;
    return win::formatMessage(text(taken.records == 1 ? "contact_takenback_one" : "contact_takenback"),
                              {taken.records, text("contact_takenback_" + kind)});
}

}  // namespace journal

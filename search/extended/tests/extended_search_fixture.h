// The search page on a generated address database (see search/tests/search_page_fixture.h),
// with the UI texts of the extended search and a few addresses of its own that the tests'
// conditions pick out; the extended search opens from the page's button as in the program.
#pragma once

#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "search/extended/extended_search_run.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/tests/search_page_fixture.h"

#include <functional>
#include <set>
#include <utility>

namespace exttest {

// Three companies "Ext'Probe ..." with one person each; only the first person has an e-mail
// address and a history entry about an offer, the second one a history entry of another text.
inline const char* const kRows = R"SQL(
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY, DATECREATED) VALUES
  (9001, 1, 1, 'Ext''Probe Alpha', 'Quedlinburg', '2024-03-05 23:59:30'),
  (9002, 1, 1, 'Ext''Probe Beta', 'Quedlinburg', '2024-03-06 00:00:00'),
  (9003, 1, 1, 'Ext''Probe Gamma', 'Rostock', '2024-01-01 10:00:00');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME, EMAIL) VALUES
  (90011, 9001, 1, 'Alpha', 'a@example.org'),
  (90021, 9002, 1, 'Beta', NULL),
  (90031, 9003, 1, 'Gamma', '');
INSERT INTO REPORT (REPORTID, PERSONID, USERID, TYPEID, REPORTTEXT) VALUES
  (900111, 90011, 1, 0, 'called about the offer'),
  (900211, 90021, 1, 0, 'visit');
)SQL";

using RowSet = std::set<std::pair<std::int64_t, std::int64_t>>;

class ExtendedSearchTest : public searchtest::SearchPageTest {
protected:
    void SetUp() override
    {
        SearchPageTest::SetUp();
        if (HasFatalFailure())
            return;
        static const std::map<std::string, dbsource::MessageText> texts = [] {
            std::map<std::string, dbsource::MessageText> all;
            dbsource::SourceErrors errors;
            for (const char* source : {"search.txt", "extsearch.txt", "app.txt", "export.txt", "history.txt"})
                for (const auto& text : dbsource::parseMessageSource(
                         searchtest::ReadSource(std::string("data/messages/") + source), source, errors))
                    all[text.tag] = text;
            return all;
        }();
        SetUiTextLookup([this](const std::string& tag) {
            auto it = texts.find(tag);
            return it == texts.end() ? "???: " + tag : german_ ? it->second.german : it->second.english;
        });
        std::string rows = kRows;
        for (std::size_t end; (end = rows.find(";")) != std::string::npos; rows.erase(0, end + 1))
            ASSERT_TRUE(connection_.ExecuteDirect(rows.substr(0, end))) << rows.substr(0, end);
        LogIn(1, true, true, true);
        OpenPage();
        page_->SetHooks({});
        page_->GetHooks().extendedSearch = [this] {
            extsearch::RunExtendedSearch(*page_, *services_, host_.get());
        };
    }

    // Opens the extended search from the page's button; the script drives the open dialog.
    void RunDialog(std::function<void(SearchExtended2&)> script)
    {
        TestDriver::QueueDialogScript([script](WDialog* dialog) {
            auto* extended = dynamic_cast<SearchExtended2*>(dialog);
            ASSERT_NE(extended, nullptr);
            script(*extended);
        });
        TestDriver::Click(page_->btn_search_extended);
    }

public:
    template <class T>
    static T* Control(SearchExtended2& dialog, int page, const std::string& name)
    {
        auto* control = dynamic_cast<T*>(dialog.GetPage(page)->FindControl(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

protected:
    // The lines of the dialog's list of conditions after a refresh.
    static std::vector<std::string> Lines(SearchExtended2& dialog)
    {
        dialog.RefreshTermList();
        std::vector<std::string> lines;
        for (int i = 0; i < dialog.lb_searchext2_terms->GetCount(); ++i)
            lines.push_back(dialog.lb_searchext2_terms->GetItemText(i));
        return lines;
    }

    // The address and person ids of the page's result.
    RowSet ResultRows()
    {
        RowSet rows;
        WQuery& result = page_->query_search;
        for (bool row = result.IsOpen() && result.MoveFirst(); row; row = result.MoveNext())
            rows.insert({result.GetLong(1), result.GetLong(2)});
        return rows;
    }

    // The rows the page's statement finds with a condition written by hand.
    RowSet RowsOf(const std::string& condition)
    {
        RowSet rows;
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(GetUiText("search_sql") + " and (" + condition + ")"));
        for (bool row = query.MoveFirst(); row; row = query.MoveNext())
            rows.insert({query.GetLong(1), query.GetLong(2)});
        return rows;
    }
};

}  // namespace exttest

// The language check of the tests that look at rendered windows: every text a window shows a
// person (labels, buttons, captions, group boxes, tab titles, menu entries, grid headers, list
// and combo entries, tool tips, window titles), walked over its widgets, and the test whether
// a text belongs to the other language: it is a text of that language's UI-text table that the
// shown language's table does not hold too ("OK" or a name counts for both).
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace langcheck {

// A text shown and where: the window's title and the widget's name.
struct ShownText {
    std::string where;
    std::string text;
};

// The text as a person reads it: without accelerator marks and markup, blanks folded, without
// a closing colon or ellipsis.
inline std::string Normalized(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            plain += text[++i];
            continue;
        }
        plain += text[i];
    }
    plain = plain.simplified();
    for (bool trimmed = true; trimmed && !plain.isEmpty();) {
        trimmed = false;
        for (const QString& end : {QStringLiteral("..."), QStringLiteral("…"), QStringLiteral(":")}) {
            if (plain.endsWith(end)) {
                plain.chop(end.size());
                plain = plain.trimmed();
                trimmed = true;
            }
        }
    }
    return plain.toStdString();
}

// The texts of the other language, as the test for a shown text needs them.
class ForeignTexts {
public:
    // `rows`: per tag, the shown language's text and the other language's.
    explicit ForeignTexts(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::set<std::string> own;
        for (const auto& [shown, other] : rows)
            own.insert(Normalized(QString::fromStdString(shown)));
        static const QRegularExpression placeholder(QStringLiteral("%[0-9]+(![^!]*!)?"));
        for (const auto& [shown, other] : rows) {
            const std::string text = Normalized(QString::fromStdString(other));
            if (text.empty() || own.count(text) || !QString::fromStdString(text).contains(QRegularExpression("[A-Za-z]")))
                continue;
            const QString q = QString::fromStdString(text);
            if (!q.contains(placeholder)) {
                plain_.insert(text);
                continue;
            }
            // A text with inserts matches every text made from it; its fixed part must say
            // something of its own.
            QString pattern;
            qsizetype letters = 0, at = 0;
            for (auto match = placeholder.globalMatch(q); match.hasNext();) {
                const auto m = match.next();
                const QString fixed = q.mid(at, m.capturedStart() - at);
                letters += fixed.count(QRegularExpression("[A-Za-z]"));
                pattern += QRegularExpression::escape(fixed) + QStringLiteral(".*");
                at = m.capturedEnd();
            }
            pattern += QRegularExpression::escape(q.mid(at));
            letters += q.mid(at).count(QRegularExpression("[A-Za-z]"));
            if (letters >= 4)
                patterns_.emplace_back(QRegularExpression::anchoredPattern(pattern), text);
        }
    }

    // The other language's text the shown text is, or empty when it is none.
    std::string Match(const std::string& shown) const
    {
        const std::string text = Normalized(QString::fromStdString(shown));
        if (plain_.count(text))
            return text;
        const QString q = QString::fromStdString(text);
        for (const auto& [pattern, source] : patterns_)
            if (pattern.match(q).hasMatch())
                return source;
        return {};
    }

private:
    std::set<std::string> plain_;
    std::vector<std::pair<QRegularExpression, std::string>> patterns_;
};

// Whether a person sees the widget of the window: it and its parents are shown, where the
// pages of a tab control or wizard count as shown although only one of them is on top.
inline bool Shown(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w->isVisible();
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    }
    return false;
}

inline void AddMenu(const QList<QAction*>& actions, const std::string& where, std::vector<ShownText>& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        out.push_back({where + " menu", action->text().toStdString()});
        if (!action->toolTip().isEmpty() && action->toolTip() != action->text())
            out.push_back({where + " menu tip", action->toolTip().toStdString()});
        if (QMenu* menu = action->menu())
            AddMenu(menu->actions(), where, out);
    }
}

// Every text the window shows: its title and the texts of each widget a person sees.
inline void AddWindowTexts(QWidget* window, std::vector<ShownText>& out)
{
    const std::string title = window->windowTitle().toStdString();
    out.push_back({title + " (window title)", title});
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // A dialog over the window is a window of its own.
        if (widget->window() != window || !Shown(widget))
            continue;
        const std::string where = title + " / " + widget->objectName().toStdString() + " (" +
                                  widget->metaObject()->className() + ")";
        auto add = [&](const QString& text) {
            if (!text.trimmed().isEmpty())
                out.push_back({where, text.toStdString()});
        };
        add(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            add(line->placeholderText());
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(tabs->tabText(i));
                add(tabs->tabToolTip(i));
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            AddMenu(bar->actions(), where, out);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget);
                   view && view->model() && !qobject_cast<QHeaderView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            const int columns = model->columnCount();
            for (int c = 0; c < columns; ++c)
                add(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            // List entries: a chooser's choices, a lookup list's rows.
            if (columns == 1)
                for (int r = 0; r < model->rowCount(); ++r)
                    add(model->data(model->index(r, 0)).toString());
        }
        if (widget->contextMenuPolicy() == Qt::ActionsContextMenu)
            AddMenu(widget->actions(), where + " context", out);
    }
}

// The texts of every window a person sees now.
inline std::vector<ShownText> ShownTexts()
{
    std::vector<ShownText> texts;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QMenu*>(window))
            AddWindowTexts(window, texts);
    return texts;
}

}  // namespace langcheck

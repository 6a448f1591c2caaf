#pragma once

#include "domain/entities/finance_types.h"
#include "ground/date_time_value.h"
#include "ui/screens/projects/finance/finance_labels.h"
#include "ui/screens/projects/finance/finance_page.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class MyFloatButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The frame of the income and expense lists: under the app bar a bar of payment
// chips and a bar of group chips ("Все группы" and one per group), then the rows or,
// when no entry passes the filters, the empty text; the add button below. The
// filters live as long as the page; each change and each state of the holder
// rebuilds the rows.
class FinanceListPage : public FinancePage {
    Q_OBJECT
public:
    ~FinanceListPage() override;

    std::optional<FinanceGroup> group() const { return m_group; }
    // A tap on a group chip, or on "Все группы" (none): the chosen group's chip
    // clears the choice.
    void tapGroup(std::optional<FinanceGroup> group);

protected:
    // `filterCount` payment chips, the first chosen at start.
    FinanceListPage(qint64 projectId, int filterCount, const QString& addName, QWidget* parent);

    int filterIndex() const { return m_filterIndex; }
    // A tap on a payment chip (the chosen one changes nothing).
    void tapFilterAt(int index);
    // Sets the title, the empty text, the payment chips' texts (in their order), the
    // group chips' and the add button's text, and renders.
    void setTexts(const QString& title, const QString& empty, const QStringList& filterLabels);
    // Asks the question (confirm "Удалить", dismiss "Отмена"); only a confirmation
    // runs `action`.
    void confirmDelete(const QString& question, const std::function<void()>& action);

    struct EntryCard {
        QFrame* row;
        QHBoxLayout* line; // the lines' column, then the menu button
        QVBoxLayout* column; // the entry's lines, the first of them its title and sum
    };
    // The card of one entry (named `name`): its title, cut to one line, of weight
    // `titleWeight` ("bold", "600") and its sum in bold at the end of the line.
    EntryCard entryCard(QWidget* parent, const QString& name, const QString& title, const QString& titleName,
        const char* titleWeight, const QString& sum, const QString& sumName);
    // The entry's comment, cut to two lines, when it has one.
    void addComment(const EntryCard& card, const std::optional<QString>& comment, const QString& name);
    // The entry's date in small grey, or null when it has none.
    QLabel* dateLabel(const EntryCard& card, const std::optional<DateTimeValue>& date, const QString& name);
    // Closes the card with its menu button and makes a tap run `open`; returns the
    // menu to fill.
    QMenu* finishEntryCard(const EntryCard& card, std::function<void()> open);

    // Lays the rows of the state under the filters into `rows`; false when none.
    virtual bool fillRows(const FinanceLoadedState& state, QWidget* parent, QVBoxLayout* rows) = 0;
    // Opens the form of an entry; none: a new one (the add button).
    virtual void openEdit(std::optional<qint64> id) = 0;

    // Opened from the overview the project is loaded already; opened alone, the
    // page loads it rather than wait on its loader.
    bool initsOnOpen() const override;
    void showLoaded(const FinanceLoadedState& state) override;

private:
    void updateChips();

    int m_filterIndex = 0;
    std::optional<FinanceGroup> m_group;
    QList<QPushButton*> m_filterChips;
    QList<QPushButton*> m_groupChips; // "Все группы", then one per group
    QStackedWidget* m_list = nullptr; // the rows, or the empty text
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_empty = nullptr;
    MyFloatButton* m_add = nullptr;
};

// A finance list whose payment chips are the values of `Filter`, in their order.
template <typename Filter>
class FinanceFilteredListPage : public FinanceListPage {
public:
    Filter filter() const { return m_filters.value(filterIndex()); }
    // What a tap on a payment chip does.
    void tapFilter(Filter filter) { tapFilterAt(static_cast<int>(m_filters.indexOf(filter))); }

protected:
    FinanceFilteredListPage(qint64 projectId, const QList<Filter>& filters, const QString& addName, QWidget* parent)
        : FinanceListPage(projectId, static_cast<int>(filters.size()), addName, parent)
        , m_filters(filters)
    {
    }
    // Sets the title, the empty text and the chips' texts, and renders.
    void setTexts(const QString& title, const QString& empty)
    {
        FinanceListPage::setTexts(title, empty, FinanceLabels::labels(m_filters, *l10n()));
    }

private:
    QList<Filter> m_filters;
};

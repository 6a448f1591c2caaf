#pragma once

#include "ui/widgets/document_holder_page.h"

#include <QColor>
#include <QMargins>

#include <functional>

class MyFloatButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// One document of a family with its rows: a heading card (the title over "from"
// and the date), the family's cards of rows, and a total card, with room below them
// for the floating button that opens the send screen.
//
// A family builds its cards from the pieces here and shows them with
// showDocument() at each state of its holder.
class DocumentPage : public DocumentHolderPage {
    Q_OBJECT
public:
    // Opens the family's send screen.
    virtual void openSend() = 0;
    // The label and the value of the total card shown last.
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* totalValue() const { return m_totalValue; }

protected:
    // `roomBelow` is the height kept free under the last card.
    DocumentPage(const QString& name, const QMargins& margins, int roomBelow, QWidget* parent);

    MyFloatButton* sendButton() const { return m_send; }
    // Shows `cards` in place of those shown before.
    void showDocument(QList<QWidget*> cards);

    // The heading card: the title in bold over "from" and the date. With `menu` the
    // two stand beside a menu button, returned there; `inner` receives the card's
    // layout for more lines.
    QFrame* headingCard(
        const QString& title, const QString& date, QVBoxLayout** inner = nullptr, QToolButton** menu = nullptr);

    // The total card ("totalCard"): a total line of 15 pixels, its value named
    // "total".
    QFrame* totalCard(const QString& label, const QString& value, const QColor& colour, bool bold,
        const QMargins& margins = QMargins(12, 12, 12, 12));

    struct TotalLine {
        QHBoxLayout* line;
        QLabel* label;
        QLabel* value;
    };
    // A label and, at the end of the line, a value, both in `colour`: bold, or of
    // weight 600 when not `bold`.
    static TotalLine totalLine(
        QWidget* parent, int pixelSize, const QString& label, const QString& value, const QColor& colour, bool bold);

    struct RowTexts {
        QString title;
        QString removeText; // the menu entry that takes the row out
        QString count;
        QString price;
        QString amount;
    };
    // A row's lines, added to `lines`: the title with a menu whose one entry runs
    // `remove`, the count, then the price with the amount in bold at the end.
    void addRowLines(QWidget* row, QVBoxLayout* lines, const RowTexts& texts, std::function<void()> remove);
    // A thin line in the theme's divider colour between rows.
    static QFrame* divider(QWidget* parent);

private:
    MyFloatButton* m_send = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_totalValue = nullptr;
    int m_roomBelow = 0;
};

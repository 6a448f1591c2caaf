#pragma once

#include "ui/widgets/document_holder_page.h"

#include <QColor>
#include <QList>

#include <functional>

class QFrame;
class QVBoxLayout;

// The list of a project's documents of one family: one card per document, headed by
// "open" over the document's number with a menu in the corner. A tap on a card
// opens its document. Every list the family's holder announces is shown, and the
// estimate below is asked to reload, since its rows show their links to these
// documents.
//
// A family makes each card (card()) from a head that carries what opening the
// document and each menu entry do, and shows each list with showDocuments().
class DocumentListPage : public DocumentHolderPage {
    Q_OBJECT
public:
    QList<QFrame*> cards() const { return m_cards; }
    // Both do nothing for a card that is not shown; chooseMenu() picks the entry by
    // its value ("delete", …).
    void openCard(int card);
    void chooseMenu(int card, const QString& value);

protected:
    DocumentListPage(qint64 projectId, const QString& name, const QMargins& margins, QWidget* parent);

    // Shows one card per document, `count` of them.
    void showDocuments(int count);
    // Makes the cards shown again (after a change of language or of what colours them).
    void refreshDocuments();
    // Shown in place of the cards while there are none.
    void setEmptyHint(QWidget* hint);

    struct MenuEntry {
        QString text;
        QString value;
        std::function<void()> run;
    };
    struct CardHead {
        QString name; // the card's object name
        QString openText;
        QColor openColour;
        QString number;
        std::function<void()> open;
        QList<MenuEntry> menu;
    };
    // The next card with its head; the family adds the rest to `inner`.
    QFrame* documentCard(const CardHead& head, QVBoxLayout** inner);
    // A card's closing lines: the count of its rows, a divider, then the total and
    // the date in `colour`.
    void addSummary(QFrame* card, QVBoxLayout* inner, const QString& count, const QString& total, const QString& date,
        const QColor& colour);

    virtual QFrame* card(int index) = 0;

    qint64 projectId() const { return m_projectId; }

private:
    qint64 m_projectId = 0;
    int m_count = -1; // none shown yet
    QWidget* m_emptyHint = nullptr;
    QList<QFrame*> m_cards;
    QList<CardHead> m_heads; // the cards' actions
};

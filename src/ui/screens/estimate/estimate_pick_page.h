#pragma once

#include "ui/widgets/page.h"

#include <QList>

#include <optional>

class AppBar;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The full-window pick of an existing act or rework to add the selected works to:
// a progress indicator until the list arrives, a "not found" text for an empty
// list, otherwise one card per document. A tap on a card chooses it and closes the
// page; the back button closes it without a choice.
class EstimatePickPage : public Page {
    Q_OBJECT
public:
    enum class Kind { Report, Rework };
    struct Card {
        QString status;
        QString title;
        QString count;
        QString total;
        QString date;
        QString uuid;
    };

    explicit EstimatePickPage(Kind kind, QWidget* parent = nullptr);

    void retranslate() override;

    // No list yet: the progress indicator.
    void setCards(const std::optional<QList<Card>>& cards);
    // The list could not be read: its error text instead of the progress indicator.
    void setFailed(const QString& reason);

    bool isWaiting() const;
    QString emptyText() const; // the text shown for an empty list, else empty
    QList<QWidget*> cardWidgets() const;
    void choose(int index);

Q_SIGNALS:
    void chosen(const QString& uuid);

private:
    void render();

    const Kind m_kind;
    std::optional<QList<Card>> m_cards;
    std::optional<QString> m_failure;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
};

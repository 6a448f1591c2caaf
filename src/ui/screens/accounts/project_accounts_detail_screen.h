#pragma once

#include "bloc/account/account_state.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <memory>
#include <optional>

class AccountBloc;
class NetworkPicture;
class QFrame;
class QLabel;

// One invoice for materials ("projects/detail/estimate/accounts/detail"): its heading
// with the date, a tile per material row with the catalogue material's picture, the
// count, price and amount, and the total. A row is taken out of the invoice from its
// menu; the floating button opens the send screen.
class ProjectAccountsDetailScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectAccountsDetailScreen(qint64 accountId, QWidget* parent = nullptr);

    void retranslate() override;
    QList<QFrame*> tiles() const { return m_tiles; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* totalValue() const { return m_totalValue; }
    // Asks to take the row out of the invoice.
    void removeRow(int row);
    void openSend();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void rebuild();
    QFrame* tile(QWidget* parent, int index, const MaterialGroupEntity& row, qint64 percent, const QStringList& units);

    qint64 m_accountId = 0;
    bool m_started = false;
    std::shared_ptr<AccountBloc> m_bloc;
    std::optional<AccountDetailListState> m_detail;
    PageFrame m_frame;
    QList<QWidget*> m_content;
    QList<QFrame*> m_tiles;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_totalValue = nullptr;
    ErrorView* m_error = nullptr;
};

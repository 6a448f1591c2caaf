#pragma once

#include "bloc/account/account_state.h"
#include "ui/widgets/document_page.h"

#include <memory>
#include <optional>

class AccountBloc;
class QFrame;
class QLabel;

// One invoice for materials ("projects/detail/estimate/accounts/detail"): its heading
// with the date, a tile per material row with the catalogue material's picture, the
// count, price and amount, and the total. A row is taken out of the invoice from its
// menu; the floating button opens the send screen.
class ProjectAccountsDetailScreen : public DocumentPage {
    Q_OBJECT
public:
    explicit ProjectAccountsDetailScreen(qint64 accountId, QWidget* parent = nullptr);

    void retranslate() override;
    QList<QFrame*> tiles() const { return m_tiles; }
    // Asks to take the row out of the invoice.
    void removeRow(int row);
    void openSend() override;

private:
    void onState();
    void rebuild();
    QFrame* tile(QWidget* parent, int index, const MaterialGroupEntity& row, qint64 percent, const QStringList& units);

    qint64 m_accountId = 0;
    std::shared_ptr<AccountBloc> m_bloc;
    std::optional<AccountDetailListState> m_detail;
    QList<QFrame*> m_tiles;
};

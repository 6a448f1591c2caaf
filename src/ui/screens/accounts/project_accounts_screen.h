#pragma once

#include "bloc/account/account_state.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <memory>
#include <optional>

class AccountBloc;
class EstimateBloc;
class QFrame;

// The invoices for materials of a project ("projects/detail/estimate/accounts"): one
// card per invoice with its number, material count, total and date; a card opens the
// invoice, its menu deletes it. Every list the invoice holder announces is shown, and
// the estimate below is asked to reload its materials' invoice links.
class ProjectAccountsScreen : public Page {
    Q_OBJECT
public:
    explicit ProjectAccountsScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;
    QList<QFrame*> cards() const { return m_cards; }
    // The menu entry of a card (tests): "delete".
    void chooseMenu(int card, const QString& value);
    void openCard(int card);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void rebuild();
    QFrame* card(const AccountEntity& account);

    qint64 m_projectId = 0;
    bool m_started = false;
    std::shared_ptr<AccountBloc> m_bloc;
    std::shared_ptr<EstimateBloc> m_estimate;
    std::optional<ProjectEntity> m_project;
    std::optional<QList<AccountEntity>> m_accounts;
    PageFrame m_frame;
    ErrorView* m_error = nullptr;
    QList<QFrame*> m_cards;
};

#pragma once

#include "bloc/account/account_state.h"
#include "ui/widgets/document_list_page.h"

#include <memory>
#include <optional>

class AccountBloc;

// The invoices for materials of a project ("projects/detail/estimate/accounts"): one
// card per invoice with its number, material count, total and date; a card opens the
// invoice, its menu deletes it ("delete").
class ProjectAccountsScreen : public DocumentListPage {
    Q_OBJECT
public:
    explicit ProjectAccountsScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;

protected:
    QFrame* card(int index) override;

private:
    void onState();
    void remove(qint64 id);

    std::shared_ptr<AccountBloc> m_bloc;
    std::optional<ProjectEntity> m_project;
    QList<AccountEntity> m_accounts;
};

#pragma once

#include "bloc/contract/contract_event.h"
#include "ui/widgets/document_viewer_page.h"

#include <memory>

class ContractBloc;
class QToolButton;

// The written contract, with a share action that writes it again to a path the user
// picks and hands it to the share sheet. Pushed by the contract form directly; a
// failed share shows on the form beneath.
class ContractViewer : public DocumentViewerPage {
    Q_OBJECT
public:
    ContractViewer(QString file, ContractRequestFields fields, QWidget* parent = nullptr);

    void retranslate() override;

    const ContractRequestFields& fields() const { return m_fields; }
    QToolButton* shareButton() const { return m_share; }
    // Asks the contract holder to write and share the document again.
    void shareContract();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();

    ContractRequestFields m_fields;
    bool m_busy = false;
    std::shared_ptr<ContractBloc> m_bloc;
    QToolButton* m_share = nullptr;
};

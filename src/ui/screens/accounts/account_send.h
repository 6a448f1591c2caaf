#pragma once

#include "ui/widgets/document_send_page.h"

#include <memory>

class AccountBloc;

// How the open invoice is sent: the format. A PDF opens the viewer; a spreadsheet is
// exported at once (every press anew), and a failure shows as a red snack bar. The
// page stays open after sending.
class AccountSend : public DocumentSendPage {
    Q_OBJECT
public:
    explicit AccountSend(QWidget* parent = nullptr);

    void retranslate() override;
    // Asks first when the company details name no contractor, then sends.
    void submit() override;
    void send();

protected:
    void linkHolder() override;
    DocumentExportOutcome outcome(const QString& format) const override;

private:
    bool m_started = false;
    std::shared_ptr<AccountBloc> m_bloc;
};

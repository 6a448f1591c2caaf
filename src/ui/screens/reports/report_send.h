#pragma once

#include "ui/widgets/document_send_page.h"
#include "ui/widgets/tax_options.h"

#include <memory>

class QLabel;
class ReportBloc;

// How the open act is sent: the tax options and the format. A PDF opens the viewer;
// a spreadsheet is exported at once, and a failure shows as a red snack bar. The page
// stays open after sending.
class ReportSend : public DocumentSendPage {
    Q_OBJECT
public:
    explicit ReportSend(QWidget* parent = nullptr);

    void retranslate() override;

    QLineEdit* taxField() const { return m_taxOptions.tax; }
    QCheckBox* taxSwitch() const { return m_taxOptions.includeTax; }
    QCheckBox* taxIncludedSwitch() const { return m_taxOptions.taxIncluded; }
    QWidget* taxRows() const { return m_taxOptions.rows; }
    // Asks first when the company details name no contractor.
    void submit() override;
    void send();

protected:
    void linkHolder() override;
    DocumentExportOutcome outcome(const QString& format) const override;

private:
    void buildTax();

    bool m_started = false;
    std::shared_ptr<ReportBloc> m_bloc;
    QLabel* m_paramsHeading = nullptr;
    TaxOptions m_taxOptions;
};

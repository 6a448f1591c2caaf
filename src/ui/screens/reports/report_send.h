#pragma once

#include "ui/widgets/page.h"

#include <memory>

class AppBar;
class FormatCard;
class MyFloatButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class ReportBloc;

// How the open act is sent: the tax options and the format. A PDF opens the viewer;
// a spreadsheet is exported at once, and a failure shows as a red snack bar. The page
// stays open after sending.
class ReportSend : public Page {
    Q_OBJECT
public:
    explicit ReportSend(QWidget* parent = nullptr);

    void retranslate() override;

    QString format() const { return m_format; }
    void setFormat(const QString& format);
    QLineEdit* taxField() const { return m_tax; }
    QCheckBox* taxSwitch() const { return m_includeTax; }
    QCheckBox* taxIncludedSwitch() const { return m_taxIncluded; }
    QWidget* taxRows() const { return m_taxRows; }
    FormatCard* pdfCard() const { return m_pdf; }
    FormatCard* excelCard() const { return m_excel; }
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onState();
    void update();

    QString m_format = QStringLiteral("pdf");
    bool m_started = false;
    std::shared_ptr<ReportBloc> m_bloc;
    AppBar* m_bar = nullptr;
    QLabel* m_paramsHeading = nullptr;
    QLabel* m_includeTaxLabel = nullptr;
    QCheckBox* m_includeTax = nullptr;
    QWidget* m_taxRows = nullptr;
    QLabel* m_taxLabel = nullptr;
    QLineEdit* m_tax = nullptr;
    QLabel* m_taxIncludedLabel = nullptr;
    QCheckBox* m_taxIncluded = nullptr;
    QLabel* m_formatHeading = nullptr;
    FormatCard* m_pdf = nullptr;
    FormatCard* m_excel = nullptr;
    MyFloatButton* m_send = nullptr;
};

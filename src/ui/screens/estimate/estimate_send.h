#pragma once

#include "domain/entities/project_entity.h"
#include "ui/widgets/page.h"
#include "ui/widgets/tax_options.h"

#include <QDate>

#include <memory>
#include <optional>

class AppBar;
class EstimateBloc;
class FormatCard;
class MyFloatButton;
class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;

// The send options of the estimate: contract number and date, the document options
// and the format. A PDF opens the viewer; a spreadsheet is exported at once. The
// page stays open after sending so the user can send again with other options.
class EstimateSend : public Page {
    Q_OBJECT
public:
    EstimateSend(std::shared_ptr<ProjectEntity> project, bool isExec, bool isStep,
        std::optional<QString> format = std::nullopt, std::optional<bool> withMaterials = std::nullopt,
        QWidget* parent = nullptr);

    void retranslate() override;

    QString format() const { return m_format; }
    void setFormat(const QString& format);
    QLineEdit* contractNumberField() const { return m_number; }
    QLineEdit* contractDateField() const { return m_date; }
    QLineEdit* taxField() const { return m_taxOptions.tax; }
    QCheckBox* withMaterialsSwitch() const { return m_withMaterials; }
    QCheckBox* splitSwitch() const { return m_split; }
    QCheckBox* taxSwitch() const { return m_taxOptions.includeTax; }
    QCheckBox* taxIncludedSwitch() const { return m_taxOptions.taxIncluded; }
    QLabel* splitLabel() const { return m_splitLabel; }
    QWidget* taxRows() const { return m_taxOptions.rows; }
    QWidget* splitRow() const { return m_splitRow; }
    MyFloatButton* sendButton() const { return m_send; }

    // The tax text read with "," as the decimal point; 0 when unreadable.
    static double readTaxPercent(const QString& text);

    // Opens the date picker (a dialog; its calendar is the child "datePicker").
    QCoro::Task<> openDatePicker();
    // A date chosen in the picker.
    void pickDate(const QDate& date);
    // Asks first when the company details name no contractor, then sends.
    void submit();
    // Stores the contract's number and date on the project and opens the viewer (a
    // PDF) or exports the spreadsheet.
    void send();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContractCard(QWidget* body);
    QWidget* buildParamsCard(QWidget* body);
    void onState();
    void update();

    std::shared_ptr<ProjectEntity> m_project;
    const bool m_isExec;
    const bool m_isStep;
    QString m_format;
    std::optional<QDate> m_lastPicked;
    bool m_started = false;
    std::shared_ptr<EstimateBloc> m_bloc;

    AppBar* m_bar = nullptr;
    QLabel* m_contractHeading = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLineEdit* m_date = nullptr;
    QLabel* m_paramsHeading = nullptr;
    QCheckBox* m_withMaterials = nullptr;
    QLabel* m_withMaterialsLabel = nullptr;
    TaxOptions m_taxOptions;
    QWidget* m_splitRow = nullptr;
    QCheckBox* m_split = nullptr;
    QLabel* m_splitLabel = nullptr;
    QLabel* m_formatHeading = nullptr;
    FormatCard* m_pdf = nullptr;
    FormatCard* m_excel = nullptr;
    MyFloatButton* m_send = nullptr;
};

#pragma once

#include "bloc/contract/contract_event.h"
#include "domain/entities/project_entity.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"

#include <memory>

class ContractBloc;
class ProjectBloc;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
struct SaveContractDetailsEvent;

// The contract form ("projects/detail/contract"): which of the five contract documents
// to write for the project and the few values they need beyond it (term, day type,
// prepayment, extension, termination date). The button stores the values on the
// project and asks the contract holder for the document; the written file opens in
// the contract viewer.
class ContractFormScreen : public Page {
    Q_OBJECT
public:
    explicit ContractFormScreen(ProjectEntity project, QWidget* parent = nullptr);
    ~ContractFormScreen() override;

    void retranslate() override;

    // "individual", "legal", "amendment_term" or "termination".
    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool prepayment() const { return m_prepayment; }
    QString dayType() const { return m_dayType; }
    const ProjectEntity& project() const { return m_project; }

    // "individual" or "legal" is chosen.
    bool isMainContract() const;
    // 100 minus the prepayment field as a whole number (0 when it is none).
    QString calculateRemainingPercentage() const;
    // The address joined by ", ": street, house, housing, flat, each when filled.
    QString getFullAddress() const;

    // What the button stores on the project and what it asks the contract holder for.
    SaveContractDetailsEvent contractDetails() const;
    ContractRequestFields requestFields() const;
    // Stores the values and asks for the document. A term agreement's extension that
    // is typed but is not a whole number of days above 0 is refused with a line under
    // its field, and nothing is stored or written. Asks first when the company details
    // name no contractor.
    void generateContract();
    void writeContract();

    QLineEdit* termField() const { return m_term; }
    QLineEdit* terminationDateField() const { return m_terminationDate; }
    QLineEdit* prepaymentField() const { return m_percent; }
    QLineEdit* extensionField() const { return m_extension; }
    // The notes of the main contracts.
    QPlainTextEdit* additionalField() const { return m_additional; }
    // The term agreement's own date.
    QLineEdit* agreementDateField() const { return m_agreementDate; }
    // The line under the extension field that refuses a number of days the day rule
    // does not take.
    QLabel* extensionError() const { return m_extensionError; }
    QCheckBox* prepaymentBox() const { return m_prepaymentBox; }
    QLabel* remainingLabel() const { return m_remaining; }
    QPushButton* generateButton() const { return m_generate; }
    QWidget* prepaymentCard() const { return m_percentCard; }
    QWidget* dayTypeRow() const { return m_dayRow; }
    QRadioButton* kindButton(const QString& kind) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildInfoCard();
    void buildKindCard();
    void buildPercentCard();
    void buildDetailsCard();
    void refresh();
    void onContractState();
    void onProjectState();
    void setInfoRow(int row, const std::optional<QString>& value);
    bool checkExtension();
    // The text of the additional field the chosen kind shows: the notes of the main
    // contracts or the agreement's date. The termination shows none (its agreement
    // prints no such text): the stored text stays as it is.
    QString additionalText() const;

    ProjectEntity m_project;
    QString m_kind = QStringLiteral("individual");
    bool m_prepayment = false;
    QString m_dayType = QStringLiteral("calendar");
    bool m_savePending = false;
    bool m_requestSent = false;

    std::shared_ptr<ContractBloc> m_bloc;
    std::shared_ptr<ProjectBloc> m_projects;
    PageFrame m_frame;

    QLabel* m_infoTitle = nullptr;
    QList<QLabel*> m_infoLabels;
    QList<QLabel*> m_infoValues;
    QLabel* m_kindTitle = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QList<QLabel*> m_kindHints;
    QCheckBox* m_prepaymentBox = nullptr;
    QLabel* m_prepaymentHint = nullptr;
    QFrame* m_percentCard = nullptr;
    QLabel* m_percentTitle = nullptr;
    QLabel* m_percentLabel = nullptr;
    QLineEdit* m_percent = nullptr;
    QLabel* m_remaining = nullptr;
    QLabel* m_detailsTitle = nullptr;
    QWidget* m_termBox = nullptr;
    QLabel* m_termLabel = nullptr;
    QLabel* m_termHelp = nullptr;
    QLineEdit* m_term = nullptr;
    QWidget* m_extensionBox = nullptr;
    QLabel* m_extensionLabel = nullptr;
    QLabel* m_extensionHelp = nullptr;
    QLineEdit* m_extension = nullptr;
    QLabel* m_extensionError = nullptr;
    QWidget* m_terminationBox = nullptr;
    QLabel* m_terminationLabel = nullptr;
    QLabel* m_terminationHelp = nullptr;
    QLineEdit* m_terminationDate = nullptr;
    QWidget* m_dayRow = nullptr;
    QLabel* m_dayLabel = nullptr;
    QRadioButton* m_calendar = nullptr;
    QRadioButton* m_working = nullptr;
    QWidget* m_additionalBox = nullptr;
    QLabel* m_additionalLabel = nullptr;
    QPlainTextEdit* m_additional = nullptr;
    QWidget* m_agreementDateBox = nullptr;
    QLabel* m_agreementDateLabel = nullptr;
    QLineEdit* m_agreementDate = nullptr;
    QPushButton* m_generate = nullptr;
};

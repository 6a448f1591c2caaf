#pragma once

#include "ui/widgets/page.h"

class AppBar;
class MyFloatButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// How the open rework's agreement is sent: the format (PDF only), the days the term
// grows by and the tax options. Sending opens the viewer, which exports; a deadline
// that is neither empty nor a whole number of 0 or more is refused with a line under
// its field.
class ReworkSend : public Page {
    Q_OBJECT
public:
    explicit ReworkSend(QWidget* parent = nullptr);

    void retranslate() override;

    QLineEdit* deadlineField() const { return m_deadline; }
    QLabel* deadlineError() const { return m_deadlineError; }
    QLineEdit* taxField() const { return m_tax; }
    QCheckBox* taxSwitch() const { return m_includeTax; }
    QCheckBox* taxIncludedSwitch() const { return m_taxIncluded; }
    QWidget* taxRows() const { return m_taxRows; }
    QRadioButton* pdfChoice() const { return m_pdf; }
    // Refuses a deadline that is not a whole number of days, asks first when the
    // company details name no contractor, then sends.
    void submit();
    // Opens the viewer, which exports.
    void send();

private:
    void buildFormatChoice(QWidget* content, QVBoxLayout* column);
    void buildDeadline(QWidget* content, QVBoxLayout* column);
    void buildTax(QWidget* content, QVBoxLayout* column);
    void showEvent(QShowEvent* event) override;
    void update();
    bool m_taxFilled = false;

    AppBar* m_bar = nullptr;
    QRadioButton* m_pdf = nullptr;
    QLineEdit* m_deadline = nullptr;
    QLabel* m_deadlineError = nullptr;
    QCheckBox* m_includeTax = nullptr;
    QWidget* m_taxRows = nullptr;
    QLineEdit* m_tax = nullptr;
    QCheckBox* m_taxIncluded = nullptr;
    MyFloatButton* m_send = nullptr;
    QLabel* m_formatTitle = nullptr;
    QLabel* m_deadlineTitle = nullptr;
    QLabel* m_deadlineLabel = nullptr;
    QLabel* m_deadlineHint = nullptr;
    QLabel* m_taxTitle = nullptr;
    QLabel* m_taxLabel = nullptr;
};

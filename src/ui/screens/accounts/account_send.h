#pragma once

#include "ui/widgets/page.h"

#include <memory>

class AccountBloc;
class AppBar;
class FormatCard;
class MyFloatButton;
class QLabel;

// How the open invoice is sent: the format. A PDF opens the viewer; a spreadsheet is
// exported at once (every press anew), and a failure shows as a red snack bar. The
// page stays open after sending.
class AccountSend : public Page {
    Q_OBJECT
public:
    explicit AccountSend(QWidget* parent = nullptr);

    void retranslate() override;

    QString format() const { return m_format; }
    void setFormat(const QString& format);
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
    std::shared_ptr<AccountBloc> m_bloc;
    AppBar* m_bar = nullptr;
    QLabel* m_formatHeading = nullptr;
    FormatCard* m_pdf = nullptr;
    FormatCard* m_excel = nullptr;
    MyFloatButton* m_send = nullptr;
};

#pragma once

#include "ui/widgets/document_outcome.h"
#include "ui/widgets/page.h"

class AppBar;
class FormatCard;
class MyFloatButton;
class QLabel;
class QVBoxLayout;

// The send screen of a document: the centred title over a scrolling column with the
// family's own options, then the format heading with a card for the PDF and one for
// the spreadsheet, and the floating send button. The family lays its options into
// column() and then calls addFormats(). A PDF opens the family's viewer; a
// spreadsheet is exported at once, and its result shows here while the page is
// visible (where the file was saved, or a red snack bar). The page stays open after
// sending.
class DocumentSendPage : public Page {
    Q_OBJECT
public:
    void retranslate() override;

    QString format() const { return m_format; }
    void setFormat(const QString& format);
    FormatCard* pdfCard() const { return m_pdf; }
    FormatCard* excelCard() const { return m_excel; }
    // What the send button does.
    virtual void submit() = 0;

protected:
    explicit DocumentSendPage(QWidget* parent);

    AppBar* bar() const { return m_bar; }
    QWidget* content() const { return m_content; }
    QVBoxLayout* column() const { return m_column; }
    // The format heading, the two cards below what the column holds so far, and the
    // send button: the end of the family's constructor.
    QLabel* addFormats();
    QLabel* formatHeading() const { return m_formatHeading; }

    // Links the page to the family's holder (linkHolderOnFirstShow) on first show;
    // the holder's changes reach onState().
    virtual void linkHolder() = 0;
    // What the holder's current state says about an export in `format`.
    virtual DocumentExportOutcome outcome(const QString& format) const = 0;
    void onState();

    void showEvent(QShowEvent* event) override;

private:
    void updateChecks();

    QString m_format = QStringLiteral("pdf");
    AppBar* m_bar = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_formatHeading = nullptr;
    FormatCard* m_pdf = nullptr;
    FormatCard* m_excel = nullptr;
    MyFloatButton* m_send = nullptr;
};

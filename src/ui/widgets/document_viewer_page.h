#pragma once

#include "ui/widgets/page.h"

class AppBar;
class LoaderWidget;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;

// The page that shows a generated document: a loading indicator while the document
// is being made, then the PDF file, or an error view with a button back. The
// estimate, act, invoice and rework viewers are this page with their own request.
class DocumentViewerPage : public Page {
    Q_OBJECT
public:
    enum class Mode { Loading, Document, Error };

    explicit DocumentViewerPage(QWidget* parent = nullptr);
    ~DocumentViewerPage() override;

    void retranslate() override;

    void setTitle(const QString& title);
    void showLoading();
    // Shows the PDF file; a file that cannot be read shows the error view.
    void showFile(const QString& path);
    void showError(const QString& message);
    // Leaves the page (when it is still on top).
    void closeViewer();

    Mode mode() const { return m_mode; }
    QString file() const { return m_file; }
    QString errorText() const;
    QPdfDocument* document() const { return m_document; }
    QPushButton* backButton() const { return m_back; }
    AppBar* appBar() const { return m_bar; }

private:
    Mode m_mode = Mode::Loading;
    QString m_file;
    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    LoaderWidget* m_loader = nullptr;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorTitle = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_back = nullptr;
};

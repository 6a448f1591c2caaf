#pragma once

#include "ui/widgets/scroll_column.h"

#include <QMargins>
#include <QString>

class AppBar;
class ErrorView;
class Page;
class LoaderWidget;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The frame of a page: its app bar over a stack that shows a loader until the
// content is there, then the scrolling column the page lays its content into.
struct PageFrame {
    QVBoxLayout* layout; // the page's own, without margins or spacing
    AppBar* bar;
    QStackedWidget* stack; // the loader first, the column's scroll area after it
    LoaderWidget* loader;
    ScrollColumn body;

    // Shows the loader or the content.
    void showLoading(bool loading) const;
    // Shows `reason` in place of the content, in an error view made on first use and
    // kept in `view`; its button (`backText`) leaves `page`.
    void showError(
        Page* page, ErrorView*& view, const QString& title, const QString& backText, const QString& reason) const;
};

// Lays the frame into `page`, which has no layout yet; `bar` is the page's bar,
// made beforehand (a page often holds it from its first line).
PageFrame makePageFrame(QWidget* page, AppBar* bar, const QMargins& margins, int spacing);

// What a page shows when its content cannot be shown: a warning sign, a title, the
// reason (selectable), and a button that leaves the page.
class ErrorView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorView(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setReason(const QString& reason);
    void setBackText(const QString& text);
    QPushButton* backButton() const { return m_back; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_back = nullptr;
};

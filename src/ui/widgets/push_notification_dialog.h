#pragma once

#include "domain/entities/push_entity.h"
#include "ui/widgets/push_popup.h"

#include <QDialog>
#include <QPointer>

#include <QCoroTask>

class QLabel;
class QPushButton;
class QToolButton;

// The newest unread push message over the open page: a header in the colour of the
// message's kind with its title, then its text (three lines at most), its link, its
// video, and the close and details buttons. Every way out (the header's close mark,
// the close button, Esc, the details, the link) marks the message read first; when
// that fails the dialog stays open and says so.
class PushNotificationDialog : public QDialog {
    Q_OBJECT
public:
    // `over` is the page stack the details open on.
    PushNotificationDialog(PushEntity message, QWidget* over);

    const PushEntity& message() const { return m_message; }
    QToolButton* headerCloseButton() const { return m_headerClose; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* detailsButton() const { return m_details; }
    QPushButton* linkButton() const { return m_link; } // null without a link
    QLabel* textLabel() const { return m_text; } // null without a display text
    QWidget* videoView() const { return m_video; } // null without a video link

    // Esc closes it as the close button does.
    void reject() override;

    QCoro::Task<> handleClose();
    QCoro::Task<> handleOpenDetails();
    QCoro::Task<> handleOpenLink();

private:
    void build();
    QWidget* buildHeader(const QColor& colour, const QString& icon);
    QCoro::Task<bool> markRead();

    PushEntity m_message;
    QPointer<QWidget> m_over;
    QToolButton* m_headerClose = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_details = nullptr;
    QPushButton* m_link = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_video = nullptr;
    bool m_leaving = false;
};

// The program's pop-up: the dialog above, opened modal over the page stack.
class PushNotificationPopup : public PushPopup {
public:
    void show(QWidget* over, const PushEntity& message) override;
};

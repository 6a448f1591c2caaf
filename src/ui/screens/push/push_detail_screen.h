#pragma once

#include "domain/entities/push_entity.h"
#include "ui/widgets/page.h"

#include <QString>

#include <optional>

class AppBar;
class QPushButton;

// One push message in full: title, date, kind, its link, and the body's
// description and picture, or the raw body. Opening it reports the message to the
// server as opened (without waiting, failures swallowed).
class PushDetailScreen : public Page {
    Q_OBJECT
public:
    explicit PushDetailScreen(PushEntity push, QWidget* parent = nullptr);
    ~PushDetailScreen() override;

    void retranslate() override;

    const PushEntity& push() const { return m_push; }
    QPushButton* linkButton() const { return m_link; }
    // Opens the body's link outside the program; a link that is no web address or
    // that nothing opens shows an error snack bar.
    void openLink();

private:
    void build();
    QCoro::Task<> reportOpened();

    PushEntity m_push;
    AppBar* m_bar = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_link = nullptr;
    bool m_reported = false;
};

#pragma once

#include "domain/entities/push_entity.h"
#include "ui/widgets/list_page.h"
#include "ui/widgets/scroll_column.h"

#include <QList>
#include <QString>

#include <memory>

class PushBloc;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class CircularProgress;

// The stored push messages ("push_list"), newest first, ten at a time; the bar's
// button downloads new ones. A tap on a message marks it read and opens it.
class PushListScreen : public ListPage {
    Q_OBJECT
public:
    // Without a holder the screen makes its own from the window's container.
    explicit PushListScreen(std::shared_ptr<PushBloc> bloc = {}, QWidget* parent = nullptr);
    ~PushListScreen() override;

    void retranslate() override;

    PushBloc* bloc() const { return m_bloc.get(); }
    QToolButton* syncButton() const { return m_sync; }
    // The titles of the rows shown.
    QStringList rowTitles() const;
    void openMessage(int index);

protected:
    bool connectHolders() override;
    void reload() override { }

private:
    void onState();
    void showMessages();
    void askForMoreWhenNearTheEnd();
    QWidget* makeMessageRow(const PushEntity& push, int index);

    std::shared_ptr<PushBloc> m_bloc;
    QList<PushEntity> m_pushes;
    bool m_hasMore = false;
    QToolButton* m_sync = nullptr;
    CircularProgress* m_syncProgress = nullptr;
    QStackedWidget* m_views = nullptr; // the list, or a centred text
    ScrollColumn m_list {}; // the rows, each after the other
    QLabel* m_notice = nullptr;
    QString m_error; // the message of an error state, shown with the error caption
    bool m_downloadFailed = false; // the last download from the server read no list
};

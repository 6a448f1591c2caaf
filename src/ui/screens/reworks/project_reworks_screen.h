#pragma once

#include "bloc/rework/rework_state.h"
#include "ui/widgets/document_list_page.h"

#include <memory>

class MyFloatButton;
class QLabel;
class ReworkBloc;

// The reworks of a project ("projects/detail/estimate/reworks"): one card per rework
// with its number, work count, amount and date; a card opens the rework, its menu
// deletes it after a confirmation ("delete"), and the add button adds an empty one.
class ProjectReworksScreen : public DocumentListPage {
    Q_OBJECT
public:
    explicit ProjectReworksScreen(qint64 projectId, QWidget* parent = nullptr);

    void retranslate() override;
    QWidget* emptyHint() const { return m_empty; }
    void add();

protected:
    QFrame* card(int index) override;

private:
    void onState();
    void remove(const ReworkEntity& rework);

    std::shared_ptr<ReworkBloc> m_bloc;
    QList<ReworkEntity> m_reworks;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    MyFloatButton* m_add = nullptr;
};

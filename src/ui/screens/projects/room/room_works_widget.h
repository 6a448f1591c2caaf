#pragma once

#include "bloc/room_edit/room_edit_state.h"

#include <QWidget>

#include <memory>

class LoaderWidget;
class QVBoxLayout;
class RoomEditBloc;

// The works tab of the room editor: one card per work section of the room with the
// number of its works and their sum; a tap opens the section's works list.
class RoomWorksWidget : public QWidget {
    Q_OBJECT
public:
    explicit RoomWorksWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent = nullptr);

    QList<QWidget*> sectionCards() const;
    void openSection(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState();
    void render();

    std::shared_ptr<RoomEditBloc> m_bloc;
    HeldList<ApplicabilityEntity> m_headings;
    LoaderWidget* m_loader = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
};

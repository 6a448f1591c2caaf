#pragma once

#include "domain/entities/hole_entity.h"

#include <QList>
#include <QWidget>

#include <memory>

class AppLocalizations;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RoomEditBloc;

// The openings card of the room data tab: one entry per opening of the room with
// copy, edit and delete, and a button that adds one. Edits open the opening editor
// on its route; the list follows the room editor's openings states.
class RoomDataHolesWidget : public QWidget {
    Q_OBJECT
public:
    // roomHeight: the third size shown for columns; kept as given.
    RoomDataHolesWidget(std::shared_ptr<RoomEditBloc> bloc, double roomHeight, QWidget* parent = nullptr);

    // The size line(s) of an entry, in metres, e.g. "1,2m х 1,4m х 0,25m".
    static QString sizeLine(const HoleEntity& hole, double roomHeight, const AppLocalizations& loc);

    QList<QWidget*> entries() const;
    void copyHole(int index);
    void editHole(int index);
    void deleteHole(int index);
    void addHole();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState();
    void render();

    std::shared_ptr<RoomEditBloc> m_bloc;
    double m_roomHeight = 0;
    QList<HoleEntity> m_holes;
    QLabel* m_heading = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QPushButton* m_add = nullptr;
};

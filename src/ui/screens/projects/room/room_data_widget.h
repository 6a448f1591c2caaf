#pragma once

#include "bloc/room_edit/room_edit_state.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class RoomDataSimpleWidget;
class RoomEditBloc;
class TypeAheadField;

// The first tab of the room editor: the room's title with preset suggestions, the
// choice between a rectangle and drawn outlines, the floor-plan photo button, and
// the cards of measures, thicknesses and openings. It sends the title to the room
// editor and sets the room's form directly on the held room.
class RoomDataWidget : public QWidget {
    Q_OBJECT
public:
    explicit RoomDataWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent = nullptr);
    ~RoomDataWidget() override;

    bool isComplex() const { return m_form == QLatin1String("complex"); }
    bool titleError() const { return m_titleError; }
    TypeAheadField* titleField() const { return m_title; }
    QPushButton* simpleButton() const { return m_simple; }
    QPushButton* complexButton() const { return m_complex; }
    RoomDataSimpleWidget* simpleCard() const { return m_simpleCard; }
    // Switches between the rectangle and the drawn outlines.
    void chageForm();

Q_SIGNALS:
    // The floor-plan button handed over a recognised outline.
    void sketchRecognised(const QVariant& sketch);

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState();
    void takeRoom(const RoomPtr& room);
    void buildCards();
    void retranslate();
    void showTitleError();

    std::shared_ptr<RoomEditBloc> m_bloc;
    RoomPtr m_room;
    QString m_form = QStringLiteral("simple");
    bool m_titleError = false;
    QWidget* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_heading = nullptr;
    TypeAheadField* m_title = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_simple = nullptr;
    QPushButton* m_complex = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    RoomDataSimpleWidget* m_simpleCard = nullptr;
    QWidget* m_loader = nullptr;
};

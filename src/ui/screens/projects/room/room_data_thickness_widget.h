#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class MeasureInputField;
class QLabel;
class RoomEditBloc;

// The layer thicknesses card of the room data tab: wall, ceiling and floor, in the
// user's unit. Filled once from the held room when made; every typed change sends
// the three values in metres.
class RoomDataThicknessWidget : public QWidget {
    Q_OBJECT
public:
    enum Field { Wall, Ceiling, Floor };

    explicit RoomDataThicknessWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent = nullptr);

    MeasureInputField* field(Field which) const { return m_fields.at(which); }
    void calculateMeasures();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::shared_ptr<RoomEditBloc> m_bloc;
    QList<MeasureInputField*> m_fields;
    QLabel* m_heading = nullptr;
};

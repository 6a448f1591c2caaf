#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class MeasureInputField;
class QLabel;
class RoomEditBloc;

// The rectangle card of the room data tab: length, width and height in the user's
// unit, and the six derived areas and perimeters (square metres and metres) that
// the user may correct. Filled once from the held room when made; every typed
// change sends all nine values to the room editor.
class RoomDataSimpleWidget : public QWidget {
    Q_OBJECT
public:
    enum Field {
        Length,
        Width,
        Height,
        FloorArea,
        WallArea,
        CeilingArea,
        FloorPerimeter,
        CeilingPerimeter,
        WallPerimeter
    };

    explicit RoomDataSimpleWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent = nullptr);

    MeasureInputField* field(Field which) const { return m_fields.at(which); }
    // Reads the nine fields and sends them; with sizesChanged the six derived values
    // are first recomputed from the sizes and written into their fields.
    void calculateMeasures(bool sizesChanged);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void validate(Field which);

    std::shared_ptr<RoomEditBloc> m_bloc;
    QList<MeasureInputField*> m_fields;
    QLabel* m_heading = nullptr;
    QList<bool> m_edited; // sizes the user has edited (their check shows from then on)
};

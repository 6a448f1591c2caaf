#pragma once

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class TypeAheadField;
class WizardCubit;

// The wizard's first page: the room's name, typed, suggested from the room-name
// presets or taken from a chip.
class WizardRoomTypeStep : public QWidget {
    Q_OBJECT
public:
    WizardRoomTypeStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent = nullptr);

    TypeAheadField* titleField() const { return m_field; }
    const QList<QPushButton*>& chips() const { return m_chips; }
    QPushButton* skipButton() const { return m_skip; }

    static const QStringList& chipTitles();

private:
    void onState();
    void chipToggled(QPushButton* chip, bool on);

    std::shared_ptr<WizardCubit> m_cubit;
    TypeAheadField* m_field = nullptr;
    QList<QPushButton*> m_chips;
    QPushButton* m_skip = nullptr;
};

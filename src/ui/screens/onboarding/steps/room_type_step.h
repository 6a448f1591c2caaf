#pragma once

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class AppLocalizations;
class QLabel;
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

    // The chips' room names in the interface language, in chip order.
    static QStringList chipTitles(const AppLocalizations& loc);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onState();
    void chipToggled(QPushButton* chip, bool on);

    std::shared_ptr<WizardCubit> m_cubit;
    TypeAheadField* m_field = nullptr;
    QLabel* m_quickChoice = nullptr;
    QList<QPushButton*> m_chips;
    QPushButton* m_skip = nullptr;
};

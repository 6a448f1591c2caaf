#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"
#include "ui/widgets/page.h"

#include <optional>

class AppBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Edits one estimate work's price and count without opening its room. Choosing a
// unit fills the count from the room's measures by the section's surface; Save sends
// the price and count to the estimate holder (the unit itself is not stored).
class WorkDialog : public Page {
    Q_OBJECT
public:
    WorkDialog(RoomEntity room, ApplicabilityEntity applicability, WorkEntity work, QWidget* parent = nullptr);

    void retranslate() override;

    // The count of a unit on a surface (0 ceiling, 1 walls, 2 floor, 3 doors,
    // 4 windows) from the room's measures; none where the rule gives none or a
    // measure is missing.
    static std::optional<double> countFor(const RoomEntity& room, qint64 surface, int measurement);
    // A typed price or count: the interface locale's own form first ("1,000.00" in
    // English), then the shared rule; none when neither reads it.
    static std::optional<double> readNumber(const QString& text);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* countField() const { return m_count; }
    QComboBox* unitBox() const { return m_unit; }
    QPushButton* saveButton() const { return m_save; }
    int measurement() const { return m_measurement; }

    void updateCount(int measurement);
    void save();

private:
    RoomEntity m_room;
    ApplicabilityEntity m_applicability;
    WorkEntity m_work;
    int m_measurement = 0;

    AppBar* m_bar = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_count = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLabel* m_priceLabel = nullptr;
    QLabel* m_countLabel = nullptr;
};

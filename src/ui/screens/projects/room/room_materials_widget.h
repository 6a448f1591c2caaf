#pragma once

#include "bloc/room_edit/room_edit_state.h"
#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/item_entity.h"
#include "domain/entities/setting_material_entity.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class LoaderWidget;
class MeasureInputField;
class QComboBox;
class QPushButton;
class QAbstractScrollArea;
class QVBoxLayout;
class RoomEditBloc;
class RoomLineForm;
class TypeAheadField;

// The materials tab of the room editor: a form that adds a material line (from the
// catalogue, from the retailer's products, or typed by hand) or changes the tapped
// line, and the room's material lines with delete and delete-all.
class RoomMaterialsWidget : public QWidget {
    Q_OBJECT
public:
    explicit RoomMaterialsWidget(std::shared_ptr<RoomEditBloc> bloc, QWidget* parent = nullptr);
    ~RoomMaterialsWidget() override;

    int editIndex() const { return m_editIndex; }
    QList<QWidget*> lineCards() const;
    TypeAheadField* titleField() const;
    QComboBox* unitBox() const;
    MeasureInputField* priceField() const;
    MeasureInputField* countField() const;
    QPushButton* saveButton() const;
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    bool isLoading() const { return !m_materials; }

    void onSettingMaterialSelected(const SettingMaterialEntity& material);
    // Stores the retailer's product as a catalogue material, then chooses it.
    QCoro::Task<> onItemSelected(ItemEntity item);
    void setMeasurement(int index);
    void editLine(int index);
    void deleteLine(int index);
    void deleteAll();
    void saveState();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> readStore();
    void onState();
    void render();
    void renderLines();
    // Shows why a line was not stored (`reason`, or the general error word).
    void refuse(const QString& reason = {});

    std::shared_ptr<RoomEditBloc> m_bloc;
    RoomPtr m_room;
    HeldList<MaterialEntity> m_materials;
    int m_editIndex = -1;
    std::optional<SettingMaterialEntity> m_chosen;
    std::optional<int> m_measurement;
    QString m_unitText;
    QHash<QString, SettingMaterialEntity> m_suggested;
    QHash<QString, ItemEntity> m_products;
    std::optional<BaseStoreResultEntity> m_store;

    LoaderWidget* m_loader = nullptr;
    QAbstractScrollArea* m_scroll = nullptr;
    RoomLineForm* m_form = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QWidget* m_lines = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
};

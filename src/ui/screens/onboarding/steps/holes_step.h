#pragma once

#include <QDialog>
#include <QWidget>

#include "domain/entities/hole_entity.h"

#include <memory>

class AppLocalizations;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WizardCubit;

// Adds one window or door: width, height, reveal depth and, for a window, a sill.
class WizardHoleDialog : public QDialog {
    Q_OBJECT
public:
    WizardHoleDialog(std::shared_ptr<WizardCubit> cubit, bool door, QWidget* parent = nullptr);

    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    QLineEdit* depthField() const { return m_depth; }
    QCheckBox* sillSwitch() const { return m_sill; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Adds the opening and closes, or keeps the dialog open when a size is missing.
    void add();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::shared_ptr<WizardCubit> m_cubit;
    bool m_door;
    QLabel* m_title = nullptr;
    // Each size field's label and unit, in field order.
    QList<QLabel*> m_fieldLabels;
    QLabel* m_sillLabel = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_depth = nullptr;
    QCheckBox* m_sill = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The wizard's third page: the room's windows and doors (optional).
class WizardHolesStep : public QWidget {
    Q_OBJECT
public:
    WizardHolesStep(std::shared_ptr<WizardCubit> cubit, QWidget* parent = nullptr);

    QPushButton* windowButton() const { return m_addWindow; }
    QPushButton* doorButton() const { return m_addDoor; }
    QLabel* emptyText() const { return m_empty; }
    QWidget* listCard() const { return m_card; }
    // The subtitles of the rows, in list order.
    QStringList rowTexts() const;
    QList<QPushButton*> deleteButtons() const { return m_deletes; }
    // Opens the add dialog (not modal to the event loop) and gives it.
    WizardHoleDialog* openHoleDialog(bool door);

    static QString describe(const AppLocalizations& loc, double width, double height, double depth, qint64 sill);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void rebuild();

    std::shared_ptr<WizardCubit> m_cubit;
    QPushButton* m_addWindow = nullptr;
    QPushButton* m_addDoor = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QLabel*> m_subtitles;
    QList<QPushButton*> m_deletes;
    QList<HoleEntity> m_shown;
};

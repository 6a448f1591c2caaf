/*
 * Two cards share the page, and only the one that fits the cubit's state is visible; the accessors
 * reach both, so a widget they return may be hidden.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RoomShapeEditor;
class WizardCubit;

// The wizard's second page: length, width and height in metres, or an outline
// drawn in the shape editor (offered only when one is available).
class WizardMeasuresStep : public QWidget {
    Q_OBJECT
public:
    WizardMeasuresStep(
        std::shared_ptr<WizardCubit> cubit, std::shared_ptr<RoomShapeEditor> shapeEditor, QWidget* parent = nullptr);

    QLineEdit* lengthField() const { return m_length; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    QPushButton* complexButton() const { return m_complexButton; }
    QWidget* sizesCard() const { return m_sizesCard; }
    QWidget* complexCard() const { return m_complexCard; }
    QPushButton* editComplexButton() const { return m_edit; }
    QPushButton* resetComplexButton() const { return m_reset; }
    // Rows run from 0 to 4: height, floor area, wall area, ceiling area and floor perimeter.
    // Another row gives null.
    QLabel* complexValue(int row) const { return m_complexValues.value(row); }

    // Does nothing while a form is already open or when there is no editor.
    QCoro::Task<> openComplexForm();
    void resetComplex();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLineEdit* addSizeField(QWidget* card, double value);
    void onChanged();
    void onState();

    std::shared_ptr<WizardCubit> m_cubit;
    std::shared_ptr<RoomShapeEditor> m_shapeEditor;
    QLineEdit* m_length = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QWidget* m_sizesCard = nullptr;
    QPushButton* m_complexButton = nullptr;
    QLabel* m_sizesNote = nullptr;
    QWidget* m_complexCard = nullptr;
    QLabel* m_complexNote = nullptr;
    // Each size field's label and unit, and its calculator button, in field order.
    QList<QLabel*> m_sizeLabels;
    QList<QToolButton*> m_calculators;
    QLabel* m_complexTitle = nullptr;
    // Captions and figures of the outline card, matched by index.
    QList<QLabel*> m_complexLabels;
    QList<QLabel*> m_complexValues;
    QPushButton* m_edit = nullptr;
    QPushButton* m_reset = nullptr;
    // True while code changes the fields, to keep onChanged() from running.
    bool m_muted = false;
    // Set from opening the editor until it returns.
    bool m_busy = false;
    // Whether an outline was there at the last onState().
    bool m_hadComplex = false;
};

#pragma once

#include "ui/widgets/page.h"

#include <functional>

class AppBar;
class MyFloatButton;
class QLabel;
class QLineEdit;

// The estimate's modifiers form: the client's work discount, material discount and
// work increase, or the executor's discount. Whole numbers typed as digits only;
// the estimate screen keeps the texts and applies them on confirm.
class PercentForm : public Page {
    Q_OBJECT
public:
    explicit PercentForm(bool isExec, QWidget* parent = nullptr);

    void retranslate() override;

    void setTexts(
        const QString& percent, const QString& percentExec, const QString& percentMaterial, const QString& boost);
    QString percentText() const;
    QString percentExecText() const;
    QString percentMaterialText() const;
    QString boostText() const;
    // The fields shown, in order.
    QList<QLineEdit*> fields() const;
    MyFloatButton* applyButton() const { return m_apply; }

    // Called on confirm; true closes the form.
    void setApply(std::function<bool()> apply) { m_onApply = std::move(apply); }
    void apply();
    void showError(const QString& text);

Q_SIGNALS:
    void textsEdited();

private:
    QLineEdit* addField(QWidget* card, class QVBoxLayout* layout, QLabel** label);

    const bool m_isExec;
    AppBar* m_bar = nullptr;
    QLineEdit* m_percent = nullptr;
    QLineEdit* m_percentExec = nullptr;
    QLineEdit* m_percentMaterial = nullptr;
    QLineEdit* m_boost = nullptr;
    QLabel* m_percentLabel = nullptr;
    QLabel* m_percentExecLabel = nullptr;
    QLabel* m_percentMaterialLabel = nullptr;
    QLabel* m_boostLabel = nullptr;
    MyFloatButton* m_apply = nullptr;
    QString m_hidden[4];
    std::function<bool()> m_onApply;
};

#pragma once

#include "domain/entities/ai/ai_action_plan.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class AppLocalizations;
class QLabel;
class QPushButton;

// The texts of a plan's preview. Amounts and quantities are written in the Russian
// style whatever the interface language, as the executors' rows are.
namespace AiPreviewTexts {
// The amount with two decimals in the "ru-RU" style, a space and the currency
// symbol of the settings: "1 980,50 ₽".
QString money(double amount);
// At most two decimals, grouped thousands, decimal comma: "1 234,5".
QString quantity(double value);
// The label of a changed field; a field without a label is shown as it is named.
QString fieldLabel(const AppLocalizations& loc, const QString& field);
// A field's value as shown: the work type and the sill as words, prices as money.
QString fieldValue(const AppLocalizations& loc, const QString& field, const QString& value);
// "Label: before → after", or "Label: after" without a before value.
QString changeLine(const AppLocalizations& loc, const AiPreviewChange& change);
// The small lines under a row's title: subtitle, quantity × price = sum, the price
// of a new catalogue work, then one line per change.
QStringList detailLines(const AppLocalizations& loc, const AiPreviewItem& item);
// The badge's text; empty for the actions that show none (context, error).
QString badgeText(const AppLocalizations& loc, AiPreviewAction action);
} // namespace AiPreviewTexts

// A pending plan inside the assistant's sheet: one row per previewed change with its
// detail lines and badge, the calls that cannot be performed, the total of the new
// estimate lines, and the reject and confirm buttons. It only renders; the sheet
// makes a new one for every state.
class AiPlanPreview : public QFrame {
    Q_OBJECT
public:
    AiPlanPreview(const AiActionPlan& plan, bool busy, std::function<void()> confirm, std::function<void()> reject,
        QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* rejectButton() const { return m_reject; }
    // The total line's text; empty when the plan shows none.
    QString totalText() const;

private:
    QWidget* itemRow(const AppLocalizations& loc, const AiPreviewItem& item);

    QPushButton* m_confirm = nullptr;
    QPushButton* m_reject = nullptr;
    QLabel* m_total = nullptr;
};

#include "ui/screens/accounts/account_parts.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/unit_abbreviation.h"
#include "ui/themes/theme.h"

#include <QMenu>
#include <QToolButton>

namespace AccountParts {

qint64 discount(const std::optional<ProjectEntity>& project)
{
    return project ? project->percentMaterial.value_or(0) : 0;
}

double discounted(double amount, qint64 percent)
{
    return amount * (1.0 - double(percent) / 100.0);
}

QString money(double value)
{
    return NumberHelper::formatter().format(value) + QLatin1Char(' ') + currencySymbol();
}

QString rowUnit(const MaterialGroupEntity& row, const QStringList& unitNames)
{
    const QString shown = shownUnit(row.unit);
    if (shown != row.unit)
        return shown;
    if (row.measurement >= 0 && row.measurement < unitNames.size())
        return unitNames.at(static_cast<int>(row.measurement));
    return row.unit;
}

QToolButton* menuButton(QWidget* parent, const Theme& theme)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("menu"));
    button->setText(QStringLiteral("⋮"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 20px; color: %1; }"
                                         "QToolButton::menu-indicator { image: none; }")
                              .arg(theme.bodyText.name()));
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace AccountParts

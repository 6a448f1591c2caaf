#pragma once

#include "bloc/account/account_state.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"
#include "ui/widgets/document_outcome.h"

#include <QString>

#include <optional>

// What the invoice screens share.
namespace AccountParts {

// The project's material discount in whole percent; absent counts as 0.
qint64 discount(const std::optional<ProjectEntity>& project);
// The amount less the discount.
double discounted(double amount, qint64 percent);
// "1 234,50 ₽": the number format of the documents and the currency symbol.
QString money(double value);
// The unit a row shows: the short form of a retailer unit, else the unit name at the
// row's index, else (an index outside the units) the stored unit text.
QString rowUnit(const MaterialGroupEntity& row, const QStringList& unitNames);
// What the invoice holder's state says about an export in `format` ("pdf" or "excel").
DocumentExportOutcome exportOutcome(const AccountState& state, const QString& format);

} // namespace AccountParts

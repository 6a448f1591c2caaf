#include "core/helpers/generators/account/account_generator.h"

#include "ground/rounding.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

namespace account {

AccountGenerator::AccountGenerator(
    ProjectEntity project, QList<MaterialGroupEntity> materialGroups, DocumentInputs inputs)
    : m_project(std::move(project))
    , m_groups(std::move(materialGroups))
    , m_inputs(std::move(inputs))
{
    for (const MaterialGroupEntity& group : m_groups)
        m_total += group.price * invoicedCount(group);
}

qint64 AccountGenerator::percent() const
{
    return m_project.percentMaterial.value_or(0);
}

double AccountGenerator::discountedTotal() const
{
    return m_total * (1.0 - double(percent()) / 100.0);
}

double AccountGenerator::invoicedCount(const MaterialGroupEntity& group)
{
    return Rounding::ceilWhole(group.count);
}

void AccountGenerator::loadTexts()
{
    m_l10n = loadAppLocalizations(m_inputs.languageCode);
}

} // namespace account

#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/document_texts.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"

#include <QList>

#include <memory>

class AppLocalizations;

namespace account {

// What the invoice's PDF and spreadsheet writers share: the project, the material
// rows in their order and the invoice total. Neither writes a company detail, a
// number or a date.
class AccountGenerator : public DocumentWriter {
public:
    // Of the inputs only the document language and (PDF) the fonts are read.
    AccountGenerator(ProjectEntity project, QList<MaterialGroupEntity> materialGroups, DocumentInputs inputs);

    // Sum over the rows of price × the count rounded up to a whole unit.
    double total() const { return m_total; }
    // The material discount in whole percent; absent counts as 0.
    qint64 percent() const;
    // total × (1 − percent / 100), unrounded.
    double discountedTotal() const;
    // The row's count as invoiced: rounded up to a whole unit.
    static double invoicedCount(const MaterialGroupEntity& group);

protected:
    void loadTexts();

    ProjectEntity m_project;
    QList<MaterialGroupEntity> m_groups;
    DocumentInputs m_inputs;
    double m_total = 0.0;
    std::shared_ptr<AppLocalizations> m_l10n;
};

} // namespace account

#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/document_texts.h"
#include "domain/entities/account_entity.h"
#include "domain/entities/material_group_entity.h"
#include "domain/entities/project_entity.h"

#include <QList>
#include <QStringList>

#include <memory>

class AppLocalizations;

namespace account {

// What the invoice's PDF and spreadsheet writers share: the project, the invoice, the
// material rows in their order and the invoice total, the title with the invoice's
// number and date and the names of the two parties.
class AccountGenerator : public DocumentWriter {
public:
    // Of the inputs the company details, the document language, today (for an
    // invoice without a date) and (PDF) the fonts are read.
    AccountGenerator(
        ProjectEntity project, AccountEntity account, QList<MaterialGroupEntity> materialGroups, DocumentInputs inputs);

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
    // "Счёт на оплату № 3 от 04.03.2026": the invoice's number and its date of making.
    QString titleLine() const;
    // The parties under the title, in both formats: "Заказчик: <client>" when the
    // project names one, then "Подрядчик: <company>" (the blank line to fill in by hand
    // when the company details name none).
    QStringList partiesLines() const;
    // The names on the signature lines, or the blank.
    QString customerSignature() const;
    QString contractorSignature() const;

    ProjectEntity m_project;
    AccountEntity m_account;
    QList<MaterialGroupEntity> m_groups;
    DocumentInputs m_inputs;
    double m_total = 0.0;
    std::shared_ptr<AppLocalizations> m_l10n;
};

} // namespace account

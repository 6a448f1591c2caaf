#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/generators/estimate/estimate_generator.h"
#include "core/helpers/pdf/pdf_flow.h"

#include <memory>

class AppLocalizations;

namespace estimate {

// The estimate as a PDF document: company block, title, the works by room or by
// stage, materials, totals, the amount in words and the signatures.
class PdfGenerator : public EstimateGenerator, public DocumentWriter {
public:
    PdfGenerator(EstimateGenerator base, DocumentInputs inputs);

    DocumentFormat format() const override { return DocumentFormat::Pdf; }
    // Throws std::runtime_error when there is no stored user, the logo cannot be
    // read or a work has an unknown unit.
    QByteArray generate() override;

    // The blocks of the document, in order.
    QList<Pdf::BlockPtr> getPdfRows();

private:
    Pdf::BlockPtr initPersonal();
    Pdf::BlockPtr sectionHeader(const QString& title, bool bold, double size);
    std::shared_ptr<Pdf::Table> workTable();
    std::shared_ptr<Pdf::Table> totalsTable(const QColor& color);
    void addWorkRow(Pdf::Table& table, const QString& sectionUuid, const QString& title,
        std::optional<qint64> measurement, double count, double price);
    Pdf::BlockPtr sectionTotal(double sum);
    void renderMaterials(QList<Pdf::BlockPtr>& out, const QList<MaterialGroupEntity>& groups, bool withHeader);
    void renderMaterials(QList<Pdf::BlockPtr>& out, const QList<MaterialEntity>& materials, bool withHeader);
    Pdf::BlockPtr getTotals();
    Pdf::BlockPtr getTotalsWithPercent();

    struct MaterialItem {
        QString title;
        QString unit;
        double count;
        double price;
    };
    void renderMaterialItems(QList<Pdf::BlockPtr>& out, const QList<MaterialItem>& items, bool withHeader);

    DocumentInputs m_inputs;
    std::shared_ptr<AppLocalizations> m_l10n;
    QStringList m_units;
    int m_workRow = 1;
    // The work and material tables line up under the header, the total lines with
    // each other: one set of widths for each kind, made afresh for each document.
    std::shared_ptr<Pdf::TableLineUp> m_tables;
    std::shared_ptr<Pdf::TableLineUp> m_totals;
};

} // namespace estimate

#pragma once

#include "core/documents/document_export.h"
#include "core/helpers/generators/document_texts.h"
#include "core/helpers/generators/estimate/estimate_generator.h"

#include <memory>

class AppLocalizations;
class XlsxGridWriter;

namespace estimate {

// The estimate as an xlsx workbook of one sheet laid out on a grid of narrow columns.
class ExcelGenerator : public EstimateGenerator, public DocumentWriter {
public:
    ExcelGenerator(EstimateGenerator base, DocumentInputs inputs);
    ~ExcelGenerator() override;

    DocumentFormat format() const override { return DocumentFormat::Xlsx; }
    // Throws std::runtime_error when there is no stored user, the logo cannot be
    // read or a work has an unknown unit.
    QByteArray generate() override;

private:
    struct MaterialItem {
        QString title;
        QString unit;
        double count;
        double price;
    };
    void initPersonal();
    void renderTitle();
    void renderWorkRow(const QString& sectionUuid, const QString& title, std::optional<qint64> measurement,
        double count, double price);
    void renderSectionTotals(double sum);
    void renderMaterials(const QList<MaterialItem>& items, bool withHeader);
    void renderTotals();
    void renderBottom();

    DocumentInputs m_inputs;
    std::unique_ptr<XlsxGridWriter> m_sheet;
    std::shared_ptr<AppLocalizations> m_l10n;
    QStringList m_units;
    int m_row = 1;
    int m_workRow = 1;
};

} // namespace estimate

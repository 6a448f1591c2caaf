#pragma once

#include "core/helpers/pdf/pdf_flow.h"

#include <QColor>
#include <QList>
#include <QStringList>

// The columns the estimate, act and invoice PDFs lay their tables on.
namespace DocumentTables {

// Number, name, unit, quantity, price and sum in the proportions 1 : 14 : 2 : 2 : 2 : 3,
// centred but the name. The number and the three figure columns widen for their
// widest figure (an amount up to 999 999 999 999,99 on one line); a header row holds
// no figures and centres the name too.
inline QList<Pdf::TableColumn> sixColumns(bool header)
{
    using Pdf::Align;
    const bool figures = !header;
    return {{1, Align::Center, 0, figures}, {14, header ? Align::Center : Align::Left}, {2, Align::Center},
        {2, Align::Center, 0, figures}, {2, Align::Center, 0, figures}, {3, Align::Center, 0, figures}};
}

// The header row over the six columns: each title bold in 10 points on `fill`, the
// row 30 points high.
inline Pdf::TableRow headerRow(const QStringList& titles, const QColor& fill)
{
    Pdf::TableRow row {{}, 30};
    for (const QString& title : titles)
        row.cells << Pdf::cell(title, Pdf::Style {10, true, Qt::black}, fill);
    return row;
}

// A total line: its label and its value, in the proportions 20 : 3.
inline QList<Pdf::TableColumn> totalColumns()
{
    using Pdf::Align;
    return {{20, Align::Left}, {3, Align::Center, 0, true}};
}

} // namespace DocumentTables

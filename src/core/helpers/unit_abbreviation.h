#pragma once

#include <QString>

// The unit of a material as documents, screens and invoices show it: the stored
// retailer forms ("ШТ", "Пм", …) become the short forms ("шт.", "м.п.", …); any
// other unit is shown as stored.
QString shownUnit(const QString& storedUnit);

#include "bloc/setting_material/edit/retailer_unit_table.h"

#include <array>
#include <utility>

namespace {

constexpr int kPiece = 3;

// The retailer's unit names with our material measurement list positions: 0 kilogram,
// 1 square metre, 2 linear metre, 3 piece, 4 bag, 5 roll, 6 bucket, 7 sheet,
// 8 package, 9 litre, 10 cubic metre.
const std::array<std::pair<const char*, int>, 19> kUnits {{
    {"Лст", 7},
    {"ШТ", 3},
    {"УП", 8},
    {"Меш", 4},
    {"Бчк", 3},
    {"Бнк", 8},
    {"РУЛ", 5},
    {"М2", 1},
    {"М", 2},
    {"ПАР", 3},
    {"Пм", 2},
    {"Вдр", 6},
    {"ПК", 0},
    {"КГ", 0},
    {"М3", 10},
    {"Кмп", 3},
    {"шт.", 3},
    {"м.кв.", 1},
    {"кг.", 0},
}};

} // namespace

int retailerUnitMeasurement(const QString& unitName)
{
    for (const auto& [name, index] : kUnits) {
        if (unitName == QString::fromUtf8(name))
            return index;
    }
    return kPiece;
}

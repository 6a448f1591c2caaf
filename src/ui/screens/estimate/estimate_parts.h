#pragma once

#include "ui/widgets/form_kit.h"

#include <QString>

#include <optional>

class QLabel;
class QToolButton;
class QWidget;

// Small pieces the estimate screen's files share.
namespace EstimateParts {

inline const QString kDiscountIcon = QStringLiteral("assets/images/icons/white/discount.svg");

// A wrapped label of the given pixel size (the form kit's).
using FormKit::textLabel;
// A "⋮" button that opens its menu at once.
QToolButton* makeMenuButton(QWidget* parent, const QString& name);
// Whether the text is there and not empty.
bool present(const std::optional<QString>& text);

} // namespace EstimateParts

#include "ui/screens/push/push_look.h"

#include "ui/themes/theme.h"
#include "ui/widgets/page.h"

#include <QLabel>

namespace PushLook {

QString dateText(const PushEntity& push)
{
    const DateTimeValue when = push.dateCreate.value_or(DateTimeValue::now());
    return when.toQDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QLabel* kindMark(const QString& glyph, const QColor& colour, int side, QWidget* parent)
{
    auto* mark = new QLabel(glyph, parent);
    mark->setObjectName(QStringLiteral("pushKindMark"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(side, side);
    mark->setStyleSheet(QStringLiteral("QLabel#pushKindMark { background: %1; color: %2; border-radius: %3px;"
                                       " font-weight: 700; font-size: %4px; }")
                            .arg(Theme::css(colour), Theme::css(currentTheme(parent).hues.onHue))
                            .arg(side / 2)
                            .arg(side / 2));
    return mark;
}

} // namespace PushLook

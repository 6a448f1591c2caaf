#include "ui/screens/settings_materials/material_texts.h"

#include <QLabel>
#include <QLocale>

#include <cmath>

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QWidget* materialPicture(const QString& code, const QString& uri, int side, bool large, QWidget* parent)
{
    (void)code;
    (void)uri;
    (void)large;
    auto* picture = new QLabel(parent);
    picture->setFixedSize(side, side);
    picture->setObjectName(QStringLiteral("materialPicture"));
    picture->setStyleSheet(QStringLiteral("#materialPicture { background: #D9D9D9; border-radius: 4px; }"));
    return picture;
}

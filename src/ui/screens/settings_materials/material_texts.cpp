#include "ui/screens/settings_materials/material_texts.h"

#include "ui/widgets/network_picture.h"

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

QUrl materialPictureUrl(const QString& code, const QString& uri, bool large)
{
    // A material typed by hand has no product link: the placeholder, whatever its code.
    QUrl url = uri.isEmpty() ? QUrl() : retailerPictureUrl(code);
    if (large && !url.isEmpty())
        url = QUrl(url.toString(QUrl::FullyEncoded).replace(QStringLiteral("/100x100/"), QStringLiteral("/800x800/")),
            QUrl::StrictMode);
    return url;
}

QWidget* materialPicture(const QString& code, const QString& uri, int side, bool large, QWidget* parent)
{
    auto* picture = new NetworkPicture(parent);
    picture->setFixedSize(side, side);
    const QUrl url = materialPictureUrl(code, uri, large);
    if (!url.isEmpty())
        picture->setUrl(url);
    return picture;
}

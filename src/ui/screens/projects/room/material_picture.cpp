#include "ui/screens/projects/room/material_picture.h"

#include "domain/entities/material_entity.h"
#include "ui/widgets/svg_picture.h"

#include <QLabel>

namespace MaterialPicture {

QWidget* forLine(const MaterialEntity& material, QWidget* parent)
{
    Q_UNUSED(material);
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("materialPicture"));
    picture->setFixedSize(56, 56);
    picture->setPixmap(SvgPicture::pixmap(
        QStringLiteral("assets/images/material.svg"), QSize(56, 56), parent ? parent->devicePixelRatioF() : 1.0));
    return picture;
}

} // namespace MaterialPicture

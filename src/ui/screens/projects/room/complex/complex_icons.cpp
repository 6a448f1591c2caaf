#include "ui/screens/projects/room/complex/complex_icons.h"

#include "ui/widgets/svg_picture.h"

#include <QPainter>
#include <QPixmap>

namespace ComplexIcons {

QIcon tinted(const QString& assetPath, const QColor& colour, qreal devicePixelRatio, int side)
{
    QPixmap pixmap = SvgPicture::pixmap(assetPath, QSize(side, side), devicePixelRatio);
    if (pixmap.isNull())
        return {};
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    return QIcon(pixmap);
}

} // namespace ComplexIcons

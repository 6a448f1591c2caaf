/*
 * Forwards to the shared SVG tinting helper, which takes the side before the pixel ratio, unlike
 * tinted().
 */
#include "ui/screens/projects/room/complex/complex_icons.h"

#include "ui/widgets/svg_picture.h"

namespace ComplexIcons {

QIcon tinted(const QString& assetPath, const QColor& colour, qreal devicePixelRatio, int side)
{
    return SvgPicture::tintedIcon(assetPath, colour, side, devicePixelRatio);
}

} // namespace ComplexIcons

/*
 * Makes the small picture of a material line in two stages: the widget is returned at once, and a
 * detached coroutine asks the room editor for the catalogue material and gives the widget its URL
 * when the answer arrives.
 */
#include "ui/screens/projects/room/material_picture.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "domain/entities/material_entity.h"
#include "ground/dev_log.h"
#include "ui/widgets/network_picture.h"

#include <QPointer>

namespace MaterialPicture {

namespace {

QCoro::Task<> loadLinePicture(
    QPointer<NetworkPicture> picture, MaterialEntity material, std::shared_ptr<RoomEditBloc> editor)
{
    std::optional<SettingMaterialEntity> catalogue;
    try {
        catalogue = co_await editor->catalogueMaterialOf(material);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("MaterialPicture"), QString::fromUtf8(e.what()));
    }
    // The widget may have been destroyed during the wait, so the QPointer is tested first. A
    // failed lookup was only logged and leaves the catalogue empty, which ends here too.
    if (!picture || !catalogue || catalogue->uri.value_or(QString()).isEmpty())
        co_return;
    picture->setUrl(retailerPictureUrl(catalogue->code.value_or(QString())));
}

} // namespace

QWidget* forLine(const MaterialEntity& material, std::shared_ptr<RoomEditBloc> editor, QWidget* parent)
{
    auto* picture = new NetworkPicture(parent);
    picture->setObjectName(QStringLiteral("materialPicture"));
    picture->setFixedSize(56, 56);
    picture->setShowsProgress(true);
    loadLinePicture(picture, material, std::move(editor));
    return picture;
}

} // namespace MaterialPicture

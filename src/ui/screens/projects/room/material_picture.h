#pragma once

#include <QString>

#include <memory>

class MaterialEntity;
class RoomEditBloc;
class QWidget;

// The picture of a room's material line (products and catalogue materials use
// materialPicture of the network-picture widget).
namespace MaterialPicture {
// The picture of a material line: the room editor gives its catalogue material,
// and the retailer's picture shows when that material came from the retailer.
QWidget* forLine(const MaterialEntity& material, std::shared_ptr<RoomEditBloc> editor, QWidget* parent);
} // namespace MaterialPicture

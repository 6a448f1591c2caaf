#pragma once

#include <QString>

class DatabaseProvider;
class MaterialEntity;
class QWidget;

// The picture of a room's material line (products and catalogue materials use
// materialPicture of the network-picture widget).
namespace MaterialPicture {
// The picture of a material line: read its catalogue material, and show the
// retailer's picture when that material came from the retailer.
QWidget* forLine(const MaterialEntity& material, DatabaseProvider& provider, QWidget* parent);
} // namespace MaterialPicture

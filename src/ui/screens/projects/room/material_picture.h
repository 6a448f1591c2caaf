#pragma once

#include <QString>

class DatabaseProvider;
class MaterialEntity;
class QWidget;

// Pictures of materials: a retailer product's picture (the one network-picture
// widget, from the one address builder), or the built-in picture.
namespace MaterialPicture {
// The picture of a material line: read its catalogue material, and show the
// retailer's picture when that material came from the retailer.
QWidget* forLine(const MaterialEntity& material, DatabaseProvider& provider, QWidget* parent);
// The picture of a retailer product or catalogue material: the retailer's picture
// when it has a product path (`uri`), else the built-in picture.
QWidget* forProduct(const QString& uri, const QString& code, QWidget* parent, int size = 40);
} // namespace MaterialPicture

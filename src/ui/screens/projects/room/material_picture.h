#pragma once

class MaterialEntity;
class QWidget;

// The 56-pixel picture of a material line: the retailer's product picture when the
// line's catalogue material came from the retailer, else the built-in picture.
namespace MaterialPicture {
QWidget* forLine(const MaterialEntity& material, QWidget* parent);
} // namespace MaterialPicture

/*
 * Fills itself with one content widget, without margins; a null content is replaced by an empty
 * box, so content() has a widget to return.
 */
#include "ui/widgets/haptic_tap_listener.h"

#include <QVBoxLayout>

HapticTapListener::HapticTapListener(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    if (!m_content) {
        m_content = new QWidget(this);
        m_content->setFixedSize(0, 0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);
}

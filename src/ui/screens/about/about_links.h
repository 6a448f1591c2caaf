#pragma once

#include <QString>

class QWidget;

// Opens a link of the information screens through the container's URL launcher:
// an empty or unopenable link is passed over without a message.
void openAboutLink(const QWidget* from, const QString& link);

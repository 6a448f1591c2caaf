#pragma once

#include <QString>

// The text with its first letter upper-case and the rest lower-case ("пОТОЛОК" ->
// "Потолок"); the empty text stays empty.
QString capitalize(const QString& text);

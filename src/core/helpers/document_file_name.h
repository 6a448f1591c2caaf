#pragma once

#include <QString>
#include <QStringList>

// File names of generated documents, one rule for every writer.
namespace DocumentFileName {

// The longest name kept before its extension.
inline constexpr int kMaxLength = 120;

// The nine characters / \ : * ? " < > | and control characters become "-", and the
// name is cut at kMaxLength characters. Blanks are kept as they are, inner and
// trailing ones too.
QString sanitize(const QString& name);

// The non-empty parts joined with single blanks, then sanitised.
QString fromParts(const QStringList& parts);

// The path with the extension (".pdf") appended unless it already ends with it, in
// any letter case. Only the end counts: "x.xlsx-old/a" still gets ".xlsx".
QString withExtension(const QString& path, const QString& extension);

} // namespace DocumentFileName

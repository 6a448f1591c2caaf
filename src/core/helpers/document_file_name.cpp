/*
 * Turns free text into file names by replacing characters first and cutting second. fromParts()
 * passes its joined text through sanitize(), while withExtension() works on a finished path and
 * neither cleans nor shortens it, so an extension comes on top of kMaxLength.
 */
#include "core/helpers/document_file_name.h"

namespace DocumentFileName {

QString sanitize(const QString& name)
{
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
            out += QLatin1Char('-');
        else
            out += c;
    }
    if (out.size() > kMaxLength) {
        // Never leave half of a surrogate pair at the cut.
        int cut = kMaxLength;
        // With the limit of 120 the last kept character sits at index 119; if it opens a pair, its
        // partner at 120 would be lost, so 119 characters are kept.
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

QString fromParts(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return sanitize(kept.join(QLatin1Char(' ')));
}

QString withExtension(const QString& path, const QString& extension)
{
    if (extension.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

} // namespace DocumentFileName

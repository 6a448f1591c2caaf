#pragma once

// JSON texts made to break readers, shared by the tests that feed them to the imports.
#include <QByteArray>

// A works file whose one work has a member whose work has a member of its own, `depth`
// times over.
inline QByteArray nestedGroups(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += R"({"title":"w","groups":[{"settingWorkObj":)";
    text += R"({"title":"w"})";
    for (int i = 0; i < depth; ++i)
        text += "}]}";
    return "[" + text + "]";
}

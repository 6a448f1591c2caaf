#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Bytes no picture reader takes for a picture (the same for the same seed): written as
// a project's picture, they are sent as they are, at their full size.
inline QByteArray noiseBytes(int bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray data(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; i += 4) {
        const quint32 word = random.generate();
        for (int k = 0; k < 4 && i + k < bytes; ++k)
            data[i + k] = char((word >> (8 * k)) & 0xff);
    }
    return data;
}

#pragma once

#include <QtGlobal>

// The music progress bar's value: the whole percentage of the piece played,
// 0 to 100. A piece of length 0 shows 0.
inline int MusicPercent(qint64 position, qint64 length)
{
    if (length <= 0)
        return 0;
    const int percent = int(double(position) / (double(length) * 0.01));
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

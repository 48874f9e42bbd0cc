#pragma once

#include <QtGlobal>

// The music progress bar's value: the whole percentage of the piece played,
// 0 to 100, truncated, in whole numbers so that the end of every piece shows
// 100. A piece of length 0 shows 0.
namespace rules {

inline int musicPercent(qint64 position, qint64 length)
{
    if (length <= 0 || position <= 0)
        return 0;
    if (position >= length)
        return 100;
    // position < length here, so the product stays far from overflow for any
    // length a piece of music can have (milliseconds).
    return int(position * 100 / length);
}

}  // namespace rules

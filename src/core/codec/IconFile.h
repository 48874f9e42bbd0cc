#pragma once

// A first look at a Windows icon file (.ico) before any picture in it is
// decoded: the disguise icon is the player's choice, and a small file can
// declare pictures of thousands of pixels a side (PNG-compressed) that would
// take seconds and hundreds of megabytes to decode.

#include <QByteArrayView>

namespace codec::iconfile {

// The largest side of a picture in an icon the game uses.
constexpr int MaxSide = 256;
// Icon files larger than this are no icons the game uses.
constexpr qsizetype MaxFileSize = 4 * 1024 * 1024;

// Whether the bytes are an icon directory (reserved 0, type 1, 1 to 255
// entries) whose every entry lies in the file and holds a picture of at most
// MaxSide pixels a side, as its own header says (PNG or bitmap).
bool acceptable(QByteArrayView bytes);

}  // namespace codec::iconfile

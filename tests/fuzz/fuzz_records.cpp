// Feeds arbitrary bytes to the readers of the game's own files: the settings
// record, the TOP10 rows and the saved-game record, as a damaged or foreign file
// would hold them.

#include "files/SavedGame.h"
#include "files/Settings.h"
#include "files/Top10.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& row : top10::decodeRows(bytes))
        (void)top10::hasMarker(row);
    if (bytes.size() >= settings::RecordSize)
        (void)settings::decode(bytes);
    if (bytes.size() >= savedgame::RecordSize)
        (void)savedgame::playable(savedgame::decode(bytes));
    return 0;
}

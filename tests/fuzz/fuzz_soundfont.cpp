// Feeds arbitrary bytes to the soundfont cut, as a font named by
// ZINTRA_SOUNDFONT would be. It must cut or refuse, never crash, hang or read
// outside the bytes; and what it makes must be a font it cuts again to itself.

#include "core/codec/SoundFont.h"

#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the programs kept: its bits spread over the 128.
    std::bitset<128> programs;
    for (size_t p = 0; p < 128; ++p)
        programs[p] = (data[0] >> (p % 8)) & 1;
    const QByteArrayView font(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (const auto cut = codec::cutSoundFont(font, programs)) {
        const auto again = codec::cutSoundFont(cut->bytes, programs);
        if (!again || again->bytes != cut->bytes)
            std::abort();
    }
    return 0;
}

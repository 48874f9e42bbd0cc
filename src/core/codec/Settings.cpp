/*
 * Packs the window position, sound switches and boss-key values into one fixed-size record and
 * unpacks them again. A save goes through fromGame(), write() and encode(); a load goes through
 * read() and decode(), and bossOptions() then picks out the boss part. Texts are QString in the
 * record and ANSI bytes in the file.
 */
#include "core/codec/Settings.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Coding.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

namespace codec::settings {

using codec::Byte;

QByteArray encode(const TSettingsRecord& r)
{
    QByteArray bytes(RecordSize, '\0');
    auto* p = reinterpret_cast<Byte*>(bytes.data());
    codec::writeI32(p + TopOffset, r.Top);
    codec::writeI32(p + LeftOffset, r.Left);
    codec::writeI32(p + EffectsOnOffset, r.EffectsOn);
    codec::writeI32(p + MusicOnOffset, r.MusicOn);
    // Each text field is 256 bytes long, 16 to 271 and 272 to 527, one more than its capacity.
    codec::writePStr(p + BossTitleOffset, StringCapacity, codec::toAnsi(r.BossTitle));
    codec::writePStr(p + BossIconFileOffset, StringCapacity, codec::toAnsi(r.BossIconFile));
    codec::writeI32(p + BossEnabledOffset, r.BossEnabled);
    return bytes;
}

TSettingsRecord decode(const QByteArray& bytes)
{
    // Absent from release builds, so the size must be checked before the call, as read() does.
    Q_ASSERT(bytes.size() >= RecordSize);
    const auto* p = reinterpret_cast<const Byte*>(bytes.constData());
    TSettingsRecord r;
    r.Top = codec::readI32(p + TopOffset);
    r.Left = codec::readI32(p + LeftOffset);
    r.EffectsOn = codec::readI32(p + EffectsOnOffset);
    r.MusicOn = codec::readI32(p + MusicOnOffset);
    r.BossTitle = codec::fromAnsi(codec::readPStr(p + BossTitleOffset, StringCapacity));
    r.BossIconFile = codec::fromAnsi(codec::readPStr(p + BossIconFileOffset, StringCapacity));
    r.BossEnabled = codec::readI32(p + BossEnabledOffset);
    return r;
}

TBossOptions bossOptions(const TSettingsRecord& r)
{
    // Any nonzero value counts as on, not just the -1 that fromGame() stores.
    return {r.BossEnabled != 0, r.BossTitle, r.BossIconFile};
}

TSettingsRecord fromGame(int top, int left, std::int32_t effectsOn, std::int32_t musicOn, const TBossOptions& boss)
{
    TSettingsRecord r;
    r.Top = top;
    r.Left = left;
    r.EffectsOn = effectsOn;
    r.MusicOn = musicOn;
    // Cut by whole code points, so a surrogate pair is not split.
    r.BossTitle = codec::leftCodePoints(boss.BossTitle, StringCapacity);
    r.BossIconFile = codec::leftCodePoints(boss.BossIconFile, StringCapacity);
    r.BossEnabled = boss.BossEnabled ? -1 : 0;
    return r;
}

TSettingsRecord read(const QString& fileName)
{
    const QByteArray bytes = sys::readFileHead(fileName, RecordSize);
    // decode() reads at fixed offsets up to byte 531, so a shorter file has to be stopped here.
    if (bytes.size() < RecordSize)
        throw sys::IoError(sys::ReadBeyondEndOfFile, fileName);
    return decode(bytes);
}

void write(const TSettingsRecord& record, const QString& fileName)
{
    sys::writeFileAtomic(fileName, encode(record));
}

}  // namespace codec::settings

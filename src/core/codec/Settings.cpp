#include "core/codec/Settings.h"

#include "core/codec/AnsiText.h"
#include "core/codec/Coding.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"

namespace settings {

using platform::Byte;

QByteArray encode(const TSettingsRecord& r)
{
    QByteArray bytes(RecordSize, '\0');
    auto* p = reinterpret_cast<Byte*>(bytes.data());
    platform::writeI32(p + TopOffset, r.Top);
    platform::writeI32(p + LeftOffset, r.Left);
    platform::writeI32(p + EffectsOnOffset, r.EffectsOn);
    platform::writeI32(p + MusicOnOffset, r.MusicOn);
    platform::writePStr(p + BossTitleOffset, StringCapacity, platform::toAnsi(r.BossTitle));
    platform::writePStr(p + BossIconFileOffset, StringCapacity, platform::toAnsi(r.BossIconFile));
    platform::writeI32(p + BossEnabledOffset, r.BossEnabled);
    return bytes;
}

TSettingsRecord decode(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const Byte*>(bytes.constData());
    TSettingsRecord r;
    r.Top = platform::readI32(p + TopOffset);
    r.Left = platform::readI32(p + LeftOffset);
    r.EffectsOn = platform::readI32(p + EffectsOnOffset);
    r.MusicOn = platform::readI32(p + MusicOnOffset);
    r.BossTitle = platform::fromAnsi(platform::readPStr(p + BossTitleOffset, StringCapacity));
    r.BossIconFile = platform::fromAnsi(platform::readPStr(p + BossIconFileOffset, StringCapacity));
    r.BossEnabled = platform::readI32(p + BossEnabledOffset);
    return r;
}

TBossOptions bossOptions(const TSettingsRecord& r)
{
    return {r.BossEnabled != 0, r.BossTitle, r.BossIconFile};
}

TSettingsRecord fromGame(int top, int left, std::int32_t effectsOn, std::int32_t musicOn, const TBossOptions& boss)
{
    TSettingsRecord r;
    r.Top = top;
    r.Left = left;
    r.EffectsOn = effectsOn;
    r.MusicOn = musicOn;
    r.BossTitle = platform::leftCodePoints(boss.BossTitle, StringCapacity);
    r.BossIconFile = platform::leftCodePoints(boss.BossIconFile, StringCapacity);
    r.BossEnabled = boss.BossEnabled ? -1 : 0;
    return r;
}

TSettingsRecord read(const QString& fileName)
{
    const QByteArray bytes = platform::readFileHead(fileName, RecordSize);
    if (bytes.size() < RecordSize)
        throw platform::IoError(platform::ReadBeyondEndOfFile, fileName);
    return decode(bytes);
}

void write(const TSettingsRecord& record, const QString& fileName)
{
    platform::writeFileAtomic(fileName, encode(record));
}

}  // namespace settings

#pragma once

// The settings file "zintra.zin": one 532-byte record with the window position,
// the two sound switches and the boss-key values.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TSettingsRecord {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t EffectsOn = -1;  // flags as stored: 0 off, anything else on
    std::int32_t MusicOn = -1;
    QString BossTitle;
    QString BossIconFile;
    std::int32_t BossEnabled = 0;

    bool operator==(const TSettingsRecord&) const = default;
};

// The title and icon the minimised game wears when the boss option is on.
struct TBossOptions {
    bool BossEnabled = false;
    QString BossTitle = QStringLiteral("MS Word - for example...");
    QString BossIconFile = QStringLiteral("Not assigned. MSWORD.ICO - for example...");
};

namespace codec::settings {

inline const QString FileName = QStringLiteral("zintra.zin");

constexpr int RecordSize = 532;
constexpr int TopOffset = 0;
constexpr int LeftOffset = 4;
constexpr int EffectsOnOffset = 8;
constexpr int MusicOnOffset = 12;
constexpr int BossTitleOffset = 16;
constexpr int BossIconFileOffset = 272;
constexpr int BossEnabledOffset = 528;
constexpr int StringCapacity = 255;
static_assert(BossEnabledOffset + 4 == RecordSize);

QByteArray encode(const TSettingsRecord& record);
// `bytes` holds at least RecordSize bytes.
TSettingsRecord decode(const QByteArray& bytes);

// The boss options a record holds.
TBossOptions bossOptions(const TSettingsRecord& record);
// The record of a closing game: its window's top left corner, the two sound
// switches as the game holds them, and the boss options, the texts cut to the
// field's capacity.
TSettingsRecord fromGame(int top, int left, std::int32_t effectsOn, std::int32_t musicOn, const TBossOptions& boss);

// Reads the first record of the file; throws sys::IoError when the file is shorter
// than one record or cannot be read.
TSettingsRecord read(const QString& fileName = FileName);
// Replaces the file atomically; throws sys::IoError on failure, leaving the old file.
void write(const TSettingsRecord& record, const QString& fileName = FileName);

}  // namespace codec::settings

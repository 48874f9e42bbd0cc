#pragma once

// The members of the data archive "zintra.dat", by name, with the sizes of its
// pictures: what the game extracts and what the content generator must make.
// Both sides read this one list.

#include <QSize>
#include <QString>

namespace content::member {

inline const QString Splash = QStringLiteral("Main.bmp");  // always the first member
inline const QString Title = QStringLiteral("Zintra.bmp");
inline const QString Pause = QStringLiteral("Pause.bmp");
inline const QString Top10 = QStringLiteral("TOP10.bmp");
inline const QString Flag = QStringLiteral("rus.bmp");
inline const QString Icon = QStringLiteral("zinico.bmp");  // a Windows icon, 16 and 32 px
inline const QString Music = QStringLiteral("Morvel.mid");
inline const QString Boom = QStringLiteral("Boom.wav");
inline const QString Down = QStringLiteral("Down.wav");
inline const QString Line = QStringLiteral("Line.wav");
inline const QString Table = QStringLiteral("Table.wav");
inline const QString Cong = QStringLiteral("Cong.wav");

// The playfield's cell pictures: 0 the empty cell, 1..7 the colours.
constexpr int CellPictureCount = 8;
inline QString cell(int colour)
{
    return QStringLiteral("ZINRO%1.BMP").arg(colour);
}

constexpr QSize CellSize(18, 18);
constexpr QSize PauseSize(144, 289);  // covers the playfield
constexpr QSize SplashSize(263, 134);
constexpr QSize TitleSize(251, 340);  // the game window's client area
constexpr QSize Top10Size(200, 45);
constexpr QSize FlagSize(200, 100);

}  // namespace content::member

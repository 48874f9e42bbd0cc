#include "Content.h"

namespace content {

std::vector<Member> allMembers()
{
    std::vector<Member> members = {
        {"Main.bmp", bmpBytes(splashPicture())},
        {"Zintra.bmp", bmpBytes(titlePicture())},
    };
    for (int i = 0; i <= 7; ++i)
        members.push_back({QStringLiteral("ZINRO%1.BMP").arg(i), bmpBytes(cellPicture(i))});
    members.push_back({"Pause.bmp", bmpBytes(pausePicture())});
    members.push_back({"TOP10.bmp", bmpBytes(top10Picture())});
    members.push_back({"rus.bmp", bmpBytes(flagPicture())});
    members.push_back({"zinico.bmp", icoBytes({iconPicture(16), iconPicture(32)})});
    members.push_back({"Boom.wav", boomSound()});
    members.push_back({"Down.wav", downSound()});
    members.push_back({"Line.wav", lineSound()});
    members.push_back({"Table.wav", tableSound()});
    members.push_back({"Cong.wav", congSound()});
    members.push_back({"Morvel.mid", backgroundMusic()});
    return members;
}

}  // namespace content

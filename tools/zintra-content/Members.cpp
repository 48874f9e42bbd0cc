#include "Content.h"

#include "core/content/Members.h"

namespace content {

std::vector<Member> allMembers()
{
    std::vector<Member> members = {
        {member::Splash, bmpBytes(splashPicture())},
        {member::Title, bmpBytes(titlePicture())},
    };
    for (int i = 0; i < member::CellPictureCount; ++i)
        members.push_back({member::cell(i), bmpBytes(cellPicture(i))});
    members.push_back({member::Pause, bmpBytes(pausePicture())});
    members.push_back({member::Top10, bmpBytes(top10Picture())});
    members.push_back({member::Flag, bmpBytes(flagPicture())});
    members.push_back({member::Icon, icoBytes({iconPicture(16), iconPicture(32)})});
    members.push_back({member::Boom, boomSound()});
    members.push_back({member::Down, downSound()});
    members.push_back({member::Line, lineSound()});
    members.push_back({member::Table, tableSound()});
    members.push_back({member::Cong, congSound()});
    members.push_back({member::Music, backgroundMusic()});
    return members;
}

}  // namespace content

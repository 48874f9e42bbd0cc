/*
 * Pairs each member name shared with the core with freshly made file bytes, and fixes the order in
 * which the members appear.
 */
#include "Content.h"

#include "core/content/Members.h"

namespace generator {

// Each call draws and synthesises everything anew. The order of the pushes is the order of the
// result, so Splash has to stay first.
std::vector<Member> allMembers()
{
    std::vector<Member> members = {
        {content::member::Splash, bmpBytes(splashPicture())},
        {content::member::Title, bmpBytes(titlePicture())},
    };
    // The index picks both name and colour, so cell picture 0 is the empty cell.
    for (int i = 0; i < content::member::CellPictureCount; ++i)
        members.push_back({content::member::cell(i), bmpBytes(cellPicture(i))});
    members.push_back({content::member::Pause, bmpBytes(pausePicture())});
    members.push_back({content::member::Top10, bmpBytes(top10Picture())});
    members.push_back({content::member::Flag, bmpBytes(flagPicture())});
    members.push_back({content::member::Icon, icoBytes({iconPicture(16), iconPicture(32)})});
    members.push_back({content::member::Boom, boomSound()});
    members.push_back({content::member::Down, downSound()});
    members.push_back({content::member::Line, lineSound()});
    members.push_back({content::member::Table, tableSound()});
    members.push_back({content::member::Cong, congSound()});
    members.push_back({content::member::Music, backgroundMusic()});
    return members;
}

}  // namespace generator

// Feeds arbitrary bytes to the data archive reader as "zintra.dat" and asks for a
// few members, then decodes what was extracted as start-up does: pictures as
// images, sounds as WAVE audio, music through our MIDI reader. Anything but a
// clean extraction, a sys::IoError or the damaged-archive ending is a fault.

#include "audio/AudioEngine.h"
#include "audio/WavVoice.h"
#include "core/codec/Archive.h"
#include "core/codec/MidiFile.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "core/system/Seams.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {
struct Ended {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        static sys::Seams seams;
        seams.programEnd = [](const QString&, const QString&, bool) { throw Ended{}; };
        static sys::ScopedSeams installed(seams);
        return QDir::setCurrent(dir.path());
    }();
    if (!ready)
        return 0;
    {
        QFile f("zintra.dat");
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    WavCounter = 0;
    for (const char* name : {"Main.bmp", "Boom.wav", "Morvel.mid", "zinico.bmp"}) {
        try {
            const QString working = ExpandFile(QString::fromLatin1(name));
            codec::archive::readDirectory("zintra.dat");
            if (working.endsWith(".bmp") || working.endsWith(".ico")) {
                QImage picture;
                if (picture.load(working))
                    (void)picture.convertToFormat(QImage::Format_RGB32);
            } else {
                const QByteArray bytes = sys::readFileHead(working, 1 << 20);
                if (working.endsWith(".wav"))
                    (void)audio::decodeWav(working, bytes);
                else
                    (void)codec::readMidiTiming(bytes);
            }
        } catch (const sys::IoError&) {
        } catch (const Ended&) {
            return 0;
        }
    }
    return 0;
}

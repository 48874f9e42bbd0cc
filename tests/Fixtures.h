#pragma once

// Byte fixtures written by hand from the documented file layouts, shared by the
// tests of the game's files. Never built with the program's own writers.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

// Writes a test's file whole; a file that cannot be written ends the test
// program, since nothing after it would test what it says.
inline void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        qFatal("cannot write the test file %s", qPrintable(name));
}

// Puts something that is not a regular file where the game looks for a file
// called `name`: a "folder", a "fifo" (a named pipe with no writer, which a
// plain open would wait on for good) or a "link" to a name that does not
// exist. A set-up that fails ends the test program.
inline void putInTheWay(const QString& kind, const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    bool made = false;
    if (kind == QLatin1String("folder"))
        made = ::mkdir(path.constData(), 0700) == 0;
    else if (kind == QLatin1String("fifo"))
        made = ::mkfifo(path.constData(), 0600) == 0;
    else if (kind == QLatin1String("link"))
        made = ::symlink((path + ".elsewhere").constData(), path.constData()) == 0;
    if (!made)
        qFatal("cannot put a %s in the way at %s", qPrintable(kind), path.constData());
}

// A file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void putLE(QByteArray& bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xff);
}

// A length byte and the characters behind it.
inline void putText(QByteArray& bytes, int at, const QByteArray& text)
{
    bytes[at] = char(text.size());
    for (int i = 0; i < text.size(); ++i)
        bytes[at + 1 + i] = text[i];
}

// One 36-byte TOP10 row: name length, 20 name bytes, 3 padding bytes, score,
// lines, level.
inline QByteArray topRow(const QByteArray& name, qint32 score, qint32 lines, qint32 level)
{
    QByteArray b(36, '\0');
    putText(b, 0, name);
    putLE(b, 24, score);
    putLE(b, 28, lines);
    putLE(b, 32, level);
    return b;
}

inline QByteArray emptyTopRows(int count)
{
    return topRow("<empty>", 0, 0, 0).repeated(count);
}

// A big-endian number of `bytes` bytes, as MIDI files store them.
inline QByteArray be(quint32 value, int bytes)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((value >> (8 * i)) & 0xff));
    return b;
}

// A MIDI track chunk: the events (each with its delta time) and an end of
// track at delta 0.
inline QByteArray midiTrack(const QByteArray& events)
{
    const QByteArray body = events + QByteArray("\x00\xFF\x2F\x00", 4);
    return "MTrk" + be(quint32(body.size()), 4) + body;
}

// A standard MIDI file: the 6-byte header, then one chunk per track.
inline QByteArray midiFile(int format, int division, const QList<QByteArray>& tracks)
{
    QByteArray m =
        "MThd" + be(6, 4) + be(quint32(format), 2) + be(quint32(tracks.size()), 2) + be(quint32(division), 2);
    for (const QByteArray& t : tracks)
        m += midiTrack(t);
    return m;
}

}  // namespace fixtures

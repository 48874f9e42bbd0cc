#pragma once

// Shared set-up of the widget tests: the program's application object, and a
// working folder that holds a copy of the built zintra.dat.

#include "Fixtures.h"
#include "core/Version.h"
#include "desktop/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace guitest {

// Makes a fresh temporary folder with zintra.dat the current directory.
inline QString enterWorkDir(QTemporaryDir& dir)
{
    const QString data = qEnvironmentVariable("ZINTRA_TOOLS") + QStringLiteral("/zintra.dat");
    QFile::copy(data, dir.filePath(QStringLiteral("zintra.dat")));
    QDir::setCurrent(dir.path());
    return dir.path();
}

inline QByteArray readAll(const QString& name)
{
    return fixtures::readFile(name);
}

// The line the headless driver prints for the standard error box: the program's
// title as its caption, then the error's text.
inline QString errorBoxLine(const QString& text)
{
    return QStringLiteral("window %1: %2").arg(version::ProgramTitle, text);
}

}  // namespace guitest

#define ZINTRA_GUI_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        desktop::Application app(argc, argv);                                                                          \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

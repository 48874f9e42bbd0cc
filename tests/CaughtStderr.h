#pragma once

// Standard error caught in a file for as long as it lives, for the tests of
// what the program says there.

#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace fixtures {

class CaughtStderr {
public:
    CaughtStderr() : saved_(::dup(2))
    {
        file_.open();
        std::fflush(stderr);
        ::dup2(file_.handle(), 2);
    }
    ~CaughtStderr() { release(); }
    CaughtStderr(const CaughtStderr&) = delete;
    CaughtStderr& operator=(const CaughtStderr&) = delete;

    // The lines written so far; standard error is given back first.
    QStringList lines()
    {
        release();
        QFile read(file_.fileName());
        read.open(QIODevice::ReadOnly);
        return QString::fromUtf8(read.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void release()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_;
};

}  // namespace fixtures

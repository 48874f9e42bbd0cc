#pragma once

// Runs script lines through the headless driver in a widget test: a bad line
// fails the test, and the windows printed meanwhile are returned.

#include "Driver.h"

#include <QTest>

namespace guitest {

inline QStringList runScript(sim::Driver& driver, QStringList& output, const QStringList& script)
{
    output.clear();
    if (const auto error = driver.runScript(script))
        QTest::qFail(qPrintable(*error), __FILE__, __LINE__);
    return output;
}

}  // namespace guitest

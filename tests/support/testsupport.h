#pragma once

#include <QRegularExpression>
#include <QTest>

// Called from every test's init(): a binding in a .ui that names a missing slot
// or control only prints a warning at run time, so any Qt warning fails the test.
inline void failOnQtWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

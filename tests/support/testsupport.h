#pragma once

#include <QRegularExpression>
#include <QTest>

// Called from every test's init(): a binding in a .ui that names a missing slot
// or control only prints a warning at run time, so any Qt warning fails the test.
// The one exception is the offscreen platform's note that it cannot pass a
// window's size limits on, which every laid-out top-level window causes there.
inline void failOnQtWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints\\(\\)$)")));
}

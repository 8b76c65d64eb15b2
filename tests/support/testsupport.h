#pragma once

#include <QRegularExpression>
#include <QTest>

// Called from every test's init(): a binding in a .ui that names a missing slot
// or control only prints a warning at run time, so any Qt warning fails the test.
// The exceptions are the offscreen platform's notes that it cannot pass a
// window's size limits on, raise a window or grab the keyboard for a popup,
// which every laid-out window and every open menu cause there.
inline void failOnQtWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)$)")));
}

#pragma once

#include "filehelpers.h"
#include "mdiedit.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// "Мір" and a tag on two lines, and the bytes a save writes for it.
inline const QString typedText = QStringLiteral("Мір\n<p>");
inline const QByteArray typedBytes("\xcc\xb3\xf0\r\n<p>");

// For each test function: a new scratch folder and a new document window on screen.
inline bool freshWindow(std::unique_ptr<QTemporaryDir> &dir, std::unique_ptr<TEditForm> &form)
{
    failOnQtWarnings();
    dir = std::make_unique<QTemporaryDir>();
    form = std::make_unique<TEditForm>();
    form->show();
    return dir->isValid() && QTest::qWaitForWindowExposed(form.get());
}

// Qt's file dialog keeps its state in the user's settings; a test keeps it to itself.
inline void keepQtSettingsIn(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

// Typing as a user does, any letter (QTest::keyClicks knows Latin-1 only); Enter for each LF, Backspace for each BS.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        if (ch == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else if (ch == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, widget, ch.unicode() < 0x80 ? QTest::asciiToKey(char(ch.unicode())) : Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
    }
}

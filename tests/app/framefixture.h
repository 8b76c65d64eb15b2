#pragma once

#include "mdiedit.h"
#include "mdiframe.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

inline QMdiArea *mdiAreaOf(const TFrameForm &frame)
{
    return frame.findChild<QMdiArea *>(QStringLiteral("MdiArea"));
}

// The frame's document windows in the order they were made.
inline QList<TEditForm *> documentsOf(const TFrameForm &frame)
{
    QList<TEditForm *> documents;
    const QList<QMdiSubWindow *> subWindows = mdiAreaOf(frame)->subWindowList(QMdiArea::CreationOrder);
    for (const QMdiSubWindow *subWindow : subWindows) {
        if (auto *document = qobject_cast<TEditForm *>(subWindow->widget()))
            documents << document;
    }
    return documents;
}

inline TEditForm *newestDocument(const TFrameForm &frame)
{
    const QList<TEditForm *> documents = documentsOf(frame);
    return documents.isEmpty() ? nullptr : documents.constLast();
}

// Shows the frame and waits until it is active with its start-up document,
// since shortcuts reach only the active window.
inline bool startUp(TFrameForm &frame)
{
    frame.show();
    if (!QTest::qWaitForWindowActive(&frame))
        return false;
    return QTest::qWaitFor([&frame] { return documentsOf(frame).size() == 1; });
}

inline TEditForm *activeDocument(const TFrameForm &frame)
{
    const QMdiSubWindow *active = mdiAreaOf(frame)->activeSubWindow();
    return active ? qobject_cast<TEditForm *>(active->widget()) : nullptr;
}

inline void activate(const TFrameForm &frame, TEditForm *document)
{
    mdiAreaOf(frame)->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parentWidget()));
}

// A key as the user presses it: to whatever has the keyboard focus.
inline void press(QWidget *window, QKeyCombination key)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

inline QStringList titlesOf(const QList<QAction *> &actions)
{
    QStringList titles;
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            titles << action->text();
    }
    return titles;
}

inline QStringList menuBarTitles(const TFrameForm &frame)
{
    return titlesOf(frame.menuBar()->actions());
}

inline QMenu *menuBarMenu(const TFrameForm &frame, const QString &title)
{
    const QList<QAction *> actions = frame.menuBar()->actions();
    for (QAction *action : actions) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Top-level widgets still there once deferred deletions have run.
inline QWidgetList leftoverTopLevels()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QApplication::topLevelWidgets();
}

// Opens a menu of the menu bar by a click on its title, as the user does. The
// offscreen platform says that it cannot raise the popup or grab the keyboard.
inline QMenu *openMenuBarMenu(const TFrameForm &frame, const QString &title)
{
    QMenu *menu = menuBarMenu(frame, title);
    if (!menu)
        return nullptr;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    }
    QMenuBar *bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}

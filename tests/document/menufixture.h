#pragma once

#include "mdiedit.h"
#include "sourceeditor.h"
#include "testhelpers.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A main window holding the document window, with its menus in the menu bar as
// the frame merges them, so that their shortcuts reach the commands once shown.
inline std::unique_ptr<QMainWindow> windowWithMenusOf(TEditForm *form)
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(form);
    const QList<QMenu *> menus = form->menus();
    for (QMenu *menu : menus)
        window->menuBar()->addMenu(menu);
    return window;
}

// That window shown, new for each test function.
class MenuFixture : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        failOnQtWarnings();
        form = new TEditForm;
        window = windowWithMenusOf(form);
        window->resize(640, 480);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        form->editor()->setFocus();
    }

    void cleanup()
    {
        form->editor()->document()->setModified(false);
        window.reset();
        dir.reset();
    }

protected:
    QString path(const QString &name) const { return dir->filePath(name); }
    QString text() const { return form->editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'); }
    // A key as the user presses it: to whatever has the focus.
    static void press(QKeyCombination key)
    {
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }

    std::unique_ptr<QMainWindow> window;
    TEditForm *form = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
};

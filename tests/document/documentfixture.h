#pragma once

#include "mdiedit.h"
#include "sourceeditor.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A document window on screen over a scratch folder, new for each test function,
// with Qt's own dialog settings kept inside the test.
class DocumentFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(settings.isValid());
        keepQtSettingsIn(settings.path());
    }

    void init()
    {
        QVERIFY(freshWindow(dir, form));
        form->editor()->setFocus();
    }

    void cleanup()
    {
        form.reset();
        dir.reset();
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (const QWidget *window : windows)
            QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
    }

protected:
    QString path(const QString &name) const { return dir->filePath(name); }
    QAction *action(const QString &name) const { return form->findChild<QAction *>(name); }
    QString text() const { return form->editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'); }

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TEditForm> form;
};


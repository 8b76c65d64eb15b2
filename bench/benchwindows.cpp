/*
 * Drives two kinds of editor window through one interface, so that a case can run the same steps
 * on both. Each step that changes what is shown ends in waitForPaint(), which makes the painting
 * part of what a caller times. Loading differs: one side goes through LoadFile(), the other
 * decodes the file and sets the text itself.
 */
#include "benchwindows.h"

#include "mdiedit.h"
#include "sourceeditor.h"
#include "textfile.h"

#include <QFile>
#include <QTest>

BenchWindow::~BenchWindow() = default;

void BenchWindow::watchPaints()
{
    // editor() is virtual and needs the derived class's widget, so the derived constructors call
    // this once that widget exists; the base constructor could not.
    paintCounter = new Probes::PaintCounter(editor()->viewport());
}

bool BenchWindow::show()
{
    window()->resize(710, 574);
    window()->show();
    if (!QTest::qWaitForWindowExposed(window()))
        return false;
    window()->activateWindow();
    editor()->setFocus();
    if (!QTest::qWaitForWindowActive(window()))
        return false;
    editor()->viewport()->update();
    return waitForPaint() && editor()->hasFocus();
}

bool BenchWindow::placeCaret(int position)
{
    QTextCursor cursor(editor()->document());
    cursor.setPosition(position);
    editor()->setTextCursor(cursor);
    editor()->ensureCursorVisible();
    // Asks for a repaint even where the caret and scroll position stay the same, so that the wait
    // below has a paint to see.
    editor()->viewport()->update();
    return waitForPaint();
}

VeskorWindow::VeskorWindow()
    : documentWindow(std::make_unique<TEditForm>())
{
    watchPaints();
}

VeskorWindow::~VeskorWindow() = default;

QWidget *VeskorWindow::window() const
{
    return documentWindow.get();
}

QPlainTextEdit *VeskorWindow::editor() const
{
    return documentWindow->editor();
}

bool VeskorWindow::load(const QString &path)
{
    documentWindow->LoadFile(path);
    return waitForPaint();
}

BareWindow::BareWindow()
    : edit(std::make_unique<QPlainTextEdit>())
{
    edit->setFont(QFont(QStringLiteral("Arial"), 10));
    watchPaints();
}

bool BareWindow::load(const QString &path)
{
    return showText(readDocument(path));
}

bool BareWindow::showText(const QString &text)
{
    edit->setPlainText(text);
    return waitForPaint();
}

QString readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return PageEncoding::decode(file.readAll()).text;
}

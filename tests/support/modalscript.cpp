/*
 * Drives modal windows and menus from a timer while the command that opened them is blocked in
 * their event loops. Each poll() finds the topmost window, decides whether it is new, still being
 * answered or back on top, then takes the next queued step and hands both to answer() through a
 * zero timer. The event filter feeds that decision by noting when answered windows hide. A
 * mismatch goes to fail(), which drops the remaining steps and closes the window. The free
 * functions at the end are ready-made steps that act through key presses, clicks or the dialog's
 * own calls.
 */
#include "modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Long enough for any step, short enough that a forgotten window fails quickly.
constexpr qint64 answerLimitMs = 15000;
// How long a window that has just come up takes to become active on its own.
constexpr int activationGraceMs = 200;
// How long a window answered before comes back on top before it is answered again.
constexpr qint64 backOnTopGraceMs = 500;

// Looks the field up by the object name it has in Qt's own widget dialog; a native dialog has no
// such child, and the result is then null.
QLineEdit *nameField(const QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QComboBox *typeCombo(const QFileDialog *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

// Gives the window's class and title for failure lines, with a message box's text added, as in:
// QMessageBox «Save»: Overwrite?
QString describe(const QWidget *window)
{
    QString text = QStringLiteral("%1 «%2»").arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
    if (const auto *box = qobject_cast<const QMessageBox *>(window))
        text += QStringLiteral(": ") + box->text();
    return text;
}

// A menu popped up over everything else, or else the modal window on top.
QWidget *topWindow()
{
    // The popup comes first because a menu can be open over a modal window. Popups that are not
    // menus, such as a completion list, are passed over in favour of the modal window.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        return menu;
    return QApplication::activeModalWidget();
}

ModalSeen seenIn(const QWidget *window)
{
    ModalSeen seen;
    seen.title = window->windowTitle();
    if (const auto *box = qobject_cast<const QMessageBox *>(window)) {
        seen.text = box->text();
        seen.icon = box->icon();
        const QList<QAbstractButton *> buttons = box->buttons();
        for (const QAbstractButton *button : buttons)
            seen.buttons << button->text();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
    } else if (const auto *dialog = qobject_cast<const QFileDialog *>(window)) {
        const QLineEdit *field = nameField(dialog);
        if (field && !field->text().isEmpty())
            seen.text = dialog->directory().filePath(field->text());
    }
    return seen;
}

}

ModalScript::ModalScript(QObject *parent)
    : QObject(parent)
{
    timer = new QTimer(this);
    // Timer events are also delivered in nested event loops, so polling goes on while a window's
    // exec() holds up the command.
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, &ModalScript::poll);
}

void ModalScript::start()
{
    timer->start();
}

// Leaves the steps and records as they are, since done() and report() are read after stopping.
void ModalScript::stop()
{
    timer->stop();
}

ModalScript &ModalScript::onMessageBox(std::function<void(QMessageBox *)> step)
{
    // The cast relies on poll() having checked the window against the kind named here before the
    // step runs.
    steps.push_back({"QMessageBox", [step](QWidget *window) { step(static_cast<QMessageBox *>(window)); }});
    return *this;
}

ModalScript &ModalScript::onFileDialog(std::function<void(QFileDialog *)> step)
{
    steps.push_back({"QFileDialog", [step](QWidget *window) { step(static_cast<QFileDialog *>(window)); }});
    return *this;
}

ModalScript &ModalScript::onMenu(std::function<void(QMenu *)> step)
{
    steps.push_back({"QMenu", [step](QWidget *window) { step(static_cast<QMenu *>(window)); }});
    return *this;
}

ModalScript &ModalScript::onWindow(std::function<void(QWidget *)> step)
{
    // Every widget inherits QWidget, so the kind check in poll() lets any window through.
    steps.push_back({"QWidget", std::move(step)});
    return *this;
}

// Failures come first. Since fail() empties the queue, steps dropped by a failure are not also
// listed as windows that never came up.
QString ModalScript::report() const
{
    QStringList lines = failures;
    if (!steps.empty())
        lines << QStringLiteral("%1 expected window(s) never came up, the next a %2").arg(steps.size()).arg(QString::fromLatin1(steps.front().kind));
    return lines.join(u'\n');
}

bool ModalScript::eventFilter(QObject *watched, QEvent *event)
{
    // Hiding marks the end of a showing, so the same object shown again later counts as a new
    // window. The event itself is passed on.
    if (event->type() == QEvent::Hide) {
        if (watched == answered)
            answeredHidden = true;
        answeredBelow.removeAll(watched);
    }
    return QObject::eventFilter(watched, event);
}

void ModalScript::fail(QWidget *window, const QString &why)
{
    failures << why + QStringLiteral(": ") + describe(window);
    // With no steps left, each later window is also closed as unexpected, so the command can run
    // to its end.
    steps.clear();
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

void ModalScript::poll()
{
    QWidget *window = topWindow();
    if (!window || !window->isVisible())
        return;
    // A window once answered is left alone until it has closed (it may come up again) or another one is on top.
    if (window == answered && !answeredHidden) {
        // The clock started when the step was scheduled, so the limit covers the wait for
        // activation and the step's own running time.
        if (sinceAnswer.elapsed() > answerLimitMs)
            fail(window, QStringLiteral("left open by its step"));
        return;
    }
    // Say A's step opened B and B has closed: A is on top again. If A closes within 500 ms, its
    // Hide event takes it off the list and no step is used; if it stays, it is treated as new.
    if (answeredBelow.contains(window)) {
        if (window != backOnTop) {
            backOnTop = window;
            sinceBackOnTop.start();
        }
        if (sinceBackOnTop.elapsed() < backOnTopGraceMs)
            return;
        answeredBelow.removeAll(window);
    }
    shown << seenIn(window);
    if (steps.empty()) {
        fail(window, QStringLiteral("unexpected window"));
        return;
    }
    // Copied and removed before it runs, so that a window opened by this step meets the following
    // one.
    const Step step = steps.front();
    steps.pop_front();
    if (!window->inherits(step.kind)) {
        fail(window, QStringLiteral("expected a %1, got").arg(QString::fromLatin1(step.kind)));
        return;
    }
    // A window still open beneath the new one keeps its event filter, which takes it off the list
    // when it hides.
    if (answered && !answeredHidden)
        answeredBelow << answered;
    else if (answered)
        answered->removeEventFilter(this);
    answered = window;
    answeredHidden = false;
    // Installing the filter again on a window that still has it does not make it run twice.
    window->installEventFilter(this);
    sinceAnswer.start();
    // Acting from a timer of its own: a step that opens a nested window must leave this poll free to answer it.
    QTimer::singleShot(0, window, [self = QPointer<ModalScript>(this), window, step] {
        // The window is the timer's context object, so its deletion cancels the call; the script's
        // own lifetime is covered by the pointer.
        if (self)
            self->answer(window, step);
    });
}

void ModalScript::answer(QWidget *window, const Step &step)
{
    // Keys go to the active window only. Offscreen, no window manager activates
    // the window that is on top again once the one above it has closed; asked
    // while a new window's activation is still on its way, the activation would
    // come twice and the second after the window has gone.
    const QPointer<QWidget> alive(window);
    // A popup menu does not become the active window, so it is not waited for. The waits process
    // events, and the window can be deleted meanwhile; hence the checks of the pointer after each.
    if (!qobject_cast<QMenu *>(window) && !QTest::qWaitForWindowActive(window, activationGraceMs)) {
        if (!alive)
            return;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            if (alive)
                fail(window, QStringLiteral("never became active"));
            return;
        }
    }
    if (alive)
        step.act(window);
}

void pressEscape(QWidget *window)
{
    QTest::keyClick(window, Qt::Key_Escape);
}

// The string is captured by reference and must outlive the step.
std::function<void(QMessageBox *)> readAndAccept(QString &text)
{
    return [&text](QMessageBox *box) {
        text = box->text();
        box->accept();
    };
}

void enterPath(QFileDialog *dialog, const QString &path)
{
    QLineEdit *field = nameField(dialog);
    field->setFocus();
    // Setting the text does not count as typing, so no completion list opens as it does in
    // typePathPastCompletion().
    field->setText(path);
    QTest::keyClick(field, Qt::Key_Return);
}

bool typePathPastCompletion(QFileDialog *dialog, const QString &path)
{
    QLineEdit *field = nameField(dialog);
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, path, Qt::NoModifier, 20); // at a typing pace, so that the folder is read meanwhile
    const bool listShown = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    QTest::keyClick(field, Qt::Key_Return);
    // Enter has been pressed in either case, so the dialog gets its answer even when this is
    // false.
    return listShown;
}

std::function<void(QFileDialog *)> cancelNotingProposal(QString &proposal)
{
    return [&proposal](QFileDialog *dialog) {
        // Read before rejecting, while the dialog still stands as proposed; the string must
        // outlive the step.
        proposal = proposedPath(dialog);
        dialog->reject();
    };
}

void acceptProposal(QFileDialog *dialog)
{
    QLineEdit *field = nameField(dialog);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
}

QString proposedPath(const QFileDialog *dialog)
{
    // value(0) gives an empty string when nothing is selected, where indexing would be out of
    // range.
    return dialog->selectedFiles().value(0);
}

QString shownFilter(const QFileDialog *dialog)
{
    return typeCombo(dialog)->currentText();
}

QStringList shownFilters(const QFileDialog *dialog)
{
    const QComboBox *combo = typeCombo(dialog);
    QStringList labels;
    for (int i = 0; i < combo->count(); ++i)
        labels << combo->itemText(i);
    return labels;
}

// Arrow keys make the combo box emit activated() as for a user, which setting the index would not.
// From index 0 to 2 takes two Down presses; a label that is not found gives -1 and leaves the
// filter unchanged.
void chooseFilter(QFileDialog *dialog, const QString &label)
{
    QComboBox *combo = typeCombo(dialog);
    const int wanted = combo->findText(label);
    combo->setFocus();
    while (wanted >= 0 && combo->currentIndex() != wanted)
        QTest::keyClick(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

// The text must match exactly, including any & that marks a shortcut. Without a match the box is
// rejected, so the command does not stay waiting in it.
void clickButton(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    qWarning("No button %s", qPrintable(text));
    box->reject();
}

void clickOnlyButton(QMessageBox *box)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.size() != 1) {
        qWarning("%d buttons instead of one", int(buttons.size()));
        box->reject();
        return;
    }
    buttons.constFirst()->click();
}

// "Esc" and "Enter" are taken as keys before any button is looked up; Enter therefore tests which
// button is the default.
void answerBox(QMessageBox *box, const QString &answer)
{
    if (answer == QLatin1String("Esc"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (answer == QLatin1String("Enter"))
        QTest::keyClick(box, Qt::Key_Return);
    else
        clickButton(box, answer);
}

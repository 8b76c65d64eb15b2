/*
 * Answers modal windows from a timer that keeps firing inside the event loop each of them runs.
 * Steps queued by onFileDialog and onMessageBox are taken in order by poll, which matches the
 * front step to the active modal window by class and schedules it. The window answered last is
 * remembered, with a flag set by the event filter when it hides, so that one window does not use
 * up two steps. Failures are collected and read through done and report. The free functions below
 * are the actions steps are built from.
 */
#include "modaldriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Long enough for any step, short enough that a forgotten window fails quickly.
constexpr qint64 answerLimitMs = 15000;

// Found by the object name Qt gives the field in its own widget dialog; a native dialog has no
// such child, and the result would be null.
QLineEdit *nameField(const QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QComboBox *typeCombo(const QFileDialog *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

QString describe(const QWidget *modal)
{
    QString text = QStringLiteral("%1 «%2»").arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
    if (const auto *box = qobject_cast<const QMessageBox *>(modal))
        text += QStringLiteral(": ") + box->text();
    return text;
}

}

ModalDriver::ModalDriver(QObject *parent)
    : QObject(parent)
{
    timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, &ModalDriver::poll);
}

void ModalDriver::start()
{
    timer->start();
}

void ModalDriver::stop()
{
    timer->stop();
}

ModalDriver &ModalDriver::onFileDialog(std::function<void(QFileDialog *)> step)
{
    // The static_cast holds because poll checks the window against the class name stored beside it
    // before running the step.
    steps.push_back({"QFileDialog", [step](QWidget *modal) { step(static_cast<QFileDialog *>(modal)); }});
    return *this;
}

ModalDriver &ModalDriver::onMessageBox(std::function<void(QMessageBox *)> step)
{
    steps.push_back({"QMessageBox", [step](QWidget *modal) { step(static_cast<QMessageBox *>(modal)); }});
    return *this;
}

QString ModalDriver::report() const
{
    QStringList lines = failures;
    if (!steps.empty())
        lines << QStringLiteral("%1 expected window(s) never came up, the next a %2").arg(steps.size()).arg(QString::fromLatin1(steps.front().kind));
    return lines.join(u'\n');
}

bool ModalDriver::eventFilter(QObject *watched, QEvent *event)
{
    // Polling alone could miss a window that hides and is shown again between two ticks, and would
    // take its second appearance for the first.
    if (watched == answered && event->type() == QEvent::Hide)
        answeredHidden = true;
    return QObject::eventFilter(watched, event);
}

void ModalDriver::fail(QWidget *modal, const QString &why)
{
    failures << why + QStringLiteral(": ") + describe(modal);
    // Dropping the remaining steps keeps report to the real cause, without adding windows that
    // never came up; done stays false because of the recorded failure.
    steps.clear();
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // A window once answered is left alone until it has closed (it may come up again) or another one is on top.
    if (modal == answered && !answeredHidden) {
        // Counted from the moment the step was scheduled, so a step that leaves its window open
        // ends in a failure instead of a hang.
        if (sinceAnswer.elapsed() > answerLimitMs)
            fail(modal, QStringLiteral("left open by its step"));
        return;
    }
    if (steps.empty()) {
        fail(modal, QStringLiteral("unexpected window"));
        return;
    }
    // Copied before pop_front destroys the original; the step counts as used even if the window
    // turns out to be of another class.
    Step step = steps.front();
    steps.pop_front();
    if (!modal->inherits(step.kind)) {
        fail(modal, QStringLiteral("expected a %1, got").arg(QString::fromLatin1(step.kind)));
        return;
    }
    // The QPointer is null if the earlier window has been destroyed meanwhile, and then there is
    // no filter to remove.
    if (answered)
        answered->removeEventFilter(this);
    answered = modal;
    answeredHidden = false;
    modal->installEventFilter(this);
    sinceAnswer.start();
    // Acting from a timer of its own: a step that opens a nested modal must leave this poll free to answer it.
    QTimer::singleShot(0, modal, [modal, act = step.act] { act(modal); });
}

std::function<void(QMessageBox *)> readAndAccept(QString &text)
{
    // Captured by reference, so the caller's string must outlive the step.
    return [&text](QMessageBox *box) {
        text = box->text();
        box->accept();
    };
}

void enterPath(QFileDialog *dialog, const QString &path)
{
    QLineEdit *field = nameField(dialog);
    field->setFocus();
    field->setText(path);
    QTest::keyClick(field, Qt::Key_Return);
}

bool typePathPastCompletion(QFileDialog *dialog, const QString &path)
{
    QLineEdit *field = nameField(dialog);
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, path, Qt::NoModifier, 20); // at a typing pace, so that the folder is read meanwhile
    // Enter is pressed whether or not the list came up; the wait only decides the return value.
    const bool listShown = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    QTest::keyClick(field, Qt::Key_Return);
    return listShown;
}

std::function<void(QFileDialog *)> cancelNotingProposal(QString &proposal)
{
    return [&proposal](QFileDialog *dialog) {
        // Read before reject, while the dialog still holds its proposal.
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
    // value(0) gives an empty string when nothing is selected.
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

void chooseFilter(QFileDialog *dialog, const QString &label)
{
    QComboBox *combo = typeCombo(dialog);
    // An unknown label gives -1, and the loop below then presses no key and leaves the filter as
    // it was. Otherwise each press moves one row: from row 0 to row 2 takes two presses of Down.
    const int wanted = combo->findText(label);
    combo->setFocus();
    while (wanted >= 0 && combo->currentIndex() != wanted)
        QTest::keyClick(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

void clickButton(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        // The whole text must match, including any & that marks a mnemonic.
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    box->reject(); // no such button: the caller's check on what was seen fails
}

void answerBox(QMessageBox *box, const QString &answer)
{
    // Keys go to the box itself, so Enter presses its default button and Esc its escape button,
    // whatever their texts.
    if (answer == QLatin1String("Esc"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (answer == QLatin1String("Enter"))
        QTest::keyClick(box, Qt::Key_Return);
    else
        clickButton(box, answer);
}

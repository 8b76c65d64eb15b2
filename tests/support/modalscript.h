#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>

class QFileDialog;
class QMenu;
class QTimer;

// What a window showed when it came up.
struct ModalSeen
{
    QString title;
    QString text; // a message box's text, or the file a file dialog's name field proposes (empty if none)
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // a message box's button texts, in their order
    QString defaultButton;
};

// Answers the windows that a command opens and waits in (modal windows and popup
// menus), one step per window in the order they come up, from inside the event
// loop that each window runs, once it is active, as a user would. A window that
// is on top again after one it opened has closed takes the next step too. A
// window that no step expects, or one that a step leaves open, is closed and
// recorded as a failure, so a test never hangs on a modal.
class ModalScript : public QObject
{
public:
    explicit ModalScript(QObject *parent = nullptr);

    ModalScript &onMessageBox(std::function<void(QMessageBox *)> step);
    ModalScript &onFileDialog(std::function<void(QFileDialog *)> step);
    ModalScript &onMenu(std::function<void(QMenu *)> step);
    ModalScript &onWindow(std::function<void(QWidget *)> step); // a modal window of any kind

    // Answering only between these two, so that the scripts of successive commands stay apart.
    void start();
    void stop();

    // Every step ran and nothing unexpected came up.
    bool done() const { return steps.empty() && failures.isEmpty(); }
    QString report() const;
    // Every window that came up, expected or not, in order.
    const QList<ModalSeen> &seen() const { return shown; }

private:
    struct Step
    {
        const char *kind;
        std::function<void(QWidget *)> act;
    };

    bool eventFilter(QObject *watched, QEvent *event) override;
    void poll();
    void answer(QWidget *window, const Step &step);
    void fail(QWidget *window, const QString &why);

    std::deque<Step> steps;
    QList<ModalSeen> shown;
    QStringList failures;
    QPointer<QWidget> answered;
    bool answeredHidden = false;
    QElapsedTimer sinceAnswer;
    // Windows answered before the one above them, still open: one back on top is
    // given a moment to close as its own step goes on before it counts as new.
    QList<QPointer<QWidget>> answeredBelow;
    QPointer<QWidget> backOnTop;
    QElapsedTimer sinceBackOnTop;
    QTimer *timer;
};

// A command that opens windows, answered by a script; fails the test if the windows were not those expected.
#define RUN_ANSWERED(command, script)                                                                                  \
    do {                                                                                                               \
        (script).start();                                                                                              \
        command;                                                                                                       \
        (script).stop();                                                                                               \
        QVERIFY2((script).done(), qPrintable((script).report()));                                                      \
    } while (false)

// Steps for any window.
void pressEscape(QWidget *window);

// Steps for message boxes.
// Clicking a message box's button by the text the user reads on it.
void clickButton(QMessageBox *box, const QString &text);
// Clicking the one button of a plain message, whatever its text.
void clickOnlyButton(QMessageBox *box);
// Answering a message box with "Esc" or "Enter" pressed, or else the button of that text clicked.
void answerBox(QMessageBox *box, const QString &answer);
// A step that keeps a message box's text and presses its OK.
std::function<void(QMessageBox *)> readAndAccept(QString &text);

// Steps for file dialogs.
// Typing a path into a file dialog's name field and pressing Enter.
void enterPath(QFileDialog *dialog, const QString &path);
// Typing a path key by key, so that the name field's completion list comes up
// when the path names an existing file; Enter then goes to the field, not the list.
// False when the list did not come up.
bool typePathPastCompletion(QFileDialog *dialog, const QString &path);
// A step that notes the path the dialog proposes, then cancels it.
std::function<void(QFileDialog *)> cancelNotingProposal(QString &proposal);
// Pressing Enter on what the dialog proposes.
void acceptProposal(QFileDialog *dialog);
// The path the dialog would confirm now.
QString proposedPath(const QFileDialog *dialog);
// The file type the user sees selected.
QString shownFilter(const QFileDialog *dialog);
QStringList shownFilters(const QFileDialog *dialog);
void chooseFilter(QFileDialog *dialog, const QString &label);

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>

class QFileDialog;
class QMessageBox;
class QWidget;

// Answers the modal windows that a command opens, one step per window, from
// inside the event loop that each window runs, as a user would. A window that
// no step expects, or one that a step leaves open, is closed and recorded as a
// failure, so a test never hangs on a modal.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(QObject *parent = nullptr);

    // Answering only between these two, so that drivers of successive commands stay apart.
    void start();
    void stop();

    ModalDriver &onFileDialog(std::function<void(QFileDialog *)> step);
    ModalDriver &onMessageBox(std::function<void(QMessageBox *)> step);

    // Every step ran and nothing unexpected came up.
    bool done() const { return steps.empty() && failures.isEmpty(); }
    QString report() const;

private:
    struct Step
    {
        const char *kind;
        std::function<void(QWidget *)> act;
    };

    bool eventFilter(QObject *watched, QEvent *event) override;
    void poll();
    void fail(QWidget *modal, const QString &why);

    std::deque<Step> steps;
    QStringList failures;
    QPointer<QWidget> answered;
    bool answeredHidden = false;
    QElapsedTimer sinceAnswer;
    class QTimer *timer;
};

// A step that keeps a message box's text and presses its OK.
std::function<void(QMessageBox *)> readAndAccept(QString &text);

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
// Clicking a message box's button by the text the user reads on it.
void clickButton(QMessageBox *box, const QString &text);
// Answering a message box with "Esc" or "Enter" pressed, or else the button of that text clicked.
void answerBox(QMessageBox *box, const QString &answer);

// A command that opens modal windows, answered by a driver; fails the test if the windows were not those expected.
#define RUN_ANSWERED(command, driver)                                                                                  \
    do {                                                                                                               \
        (driver).start();                                                                                              \
        command;                                                                                                       \
        (driver).stop();                                                                                               \
        QVERIFY2((driver).done(), qPrintable((driver).report()));                                                      \
    } while (false)

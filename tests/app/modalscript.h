#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// What a modal window showed when it came up.
struct ModalSeen
{
    QString title;
    QString text; // a message box's text, or the file a file dialog proposes (empty if none)
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // a message box's button texts, in their order
};

// Answers the modal windows that a command opens, one step per window in the
// order they come, while their own event loops run. A window beyond the steps
// is recorded and rejected, so that a wrong extra question cannot hang a test.
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *modal)>;

    explicit ModalScript(QList<Step> steps)
        : pending(std::move(steps))
    {
        poller.setInterval(5);
        connect(&poller, &QTimer::timeout, this, [this] { poll(); });
        poller.start();
    }

    QList<ModalSeen> seen;

    static Step click(const QString &buttonText)
    {
        return [buttonText](QWidget *modal) {
            const QList<QAbstractButton *> buttons = modal->findChildren<QAbstractButton *>();
            for (QAbstractButton *button : buttons) {
                if (button->isVisible() && button->text() == buttonText) {
                    button->click();
                    return;
                }
            }
            qWarning("No button %s", qPrintable(buttonText));
            closeAnyway(modal);
        };
    }

    // Clicks the one button of a plain message, whatever its text.
    static Step clickOnlyButton()
    {
        return [](QWidget *modal) {
            const QList<QAbstractButton *> buttons = modal->findChildren<QAbstractButton *>();
            if (buttons.size() != 1) {
                qWarning("%d buttons instead of one", int(buttons.size()));
                closeAnyway(modal);
                return;
            }
            buttons.constFirst()->click();
        };
    }

    // Types a name into a file dialog's file-name field and presses Enter.
    static Step typeFileName(const QString &name)
    {
        return [name](QWidget *modal) {
            auto *field = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!field) {
                qWarning("No file-name field");
                closeAnyway(modal);
                return;
            }
            // The dialog drops a selection that the typed name replaces only while the
            // field has the focus, which comes with the dialog's activation a little later.
            if (!QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; })) {
                qWarning("The file dialog did not become active");
                closeAnyway(modal);
                return;
            }
            // The completer's list pops up or not as the folder's listing arrives from
            // another thread, and a visible list takes the Enter key.
            field->setCompleter(nullptr);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, name);
            QTest::keyClick(field, Qt::Key_Return);
        };
    }

    static Step pressEscape()
    {
        return [](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); };
    }

private:
    static void closeAnyway(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    void poll()
    {
        if (handled && !handled->isVisible())
            handled = nullptr;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == handled || !modal->isVisible())
            return;
        handled = modal;

        ModalSeen what;
        what.title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            what.text = box->text();
            what.icon = box->icon();
            const QList<QAbstractButton *> buttons = box->buttons();
            for (const QAbstractButton *button : buttons)
                what.buttons << button->text();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            const auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (field && !field->text().isEmpty())
                what.text = dialog->directory().filePath(field->text());
        }
        seen << what;

        if (pending.isEmpty())
            closeAnyway(modal);
        else
            pending.takeFirst()(modal);
    }

    QList<Step> pending;
    QTimer poller;
    QPointer<QWidget> handled;
};

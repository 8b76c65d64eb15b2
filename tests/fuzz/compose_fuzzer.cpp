// Random sessions with a document window's tag strips, decoded from the input:
// clicks on whatever button lies under the pointer, typing into the panels'
// fields, caret and selection moves, window resizes and loaded texts. After
// every step the editor's text differs from before by exactly what that step
// may write, and the strips stand by the stacking rule with the editor below.
#include "composemodel.h"
#include "cp1251.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "tagstrips.h"
#include "textfile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}

void require(bool ok, const char *what, const QString &detail = {})
{
    if (!ok)
        fail(what, detail);
}

// Any Qt warning is a fault (a binding to a missing slot, a cursor out of
// range...), except notes on the machine and these.
void onQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const QStringList harmless = {
        QStringLiteral("This plugin does not support propagateSizeHints()"), // offscreen, at every show
        QStringLiteral("Keyboard event not accepted by receiving widget"), // a key a field has no use for
    };
    if (type == QtDebugMsg || type == QtInfoMsg || harmless.contains(message)
        || message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    fail("Qt warning", message);
}

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_next(data), m_end(data + size) {}

    bool atEnd() const { return m_next == m_end; }
    int byte() { return atEnd() ? 0 : *m_next++; }
    int word()
    {
        const int high = byte();
        return high << 8 | byte();
    }

private:
    const uint8_t *m_next;
    const uint8_t *m_end;
};

// Keys a user may press in a field: editing keys, unusual characters (an
// emoji, a joiner, private use, an object mark, and characters a field
// refuses), and the rest of the bytes as Windows-1251 characters.
void press(QLineEdit *field, int byte)
{
    static const Qt::Key editingKeys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                                          Qt::Key_Right,     Qt::Key_Home,   Qt::Key_End};
    static const char32_t unusual[] = {U'\U0001F642', U'\u200D', U'\uE000', U'\uFFFC',
                                       U'\u2029',     U'\uFDD0', U'\t',     U'\r'};
    if (byte < 0x10) {
        QTest::keyClick(field, editingKeys[byte % std::size(editingKeys)]);
        return;
    }
    const QString text = byte < 0x20 ? QString::fromUcs4(&unusual[byte % std::size(unusual)], 1)
                                     : QString(Cp1251::toUnicode(uchar(byte)));
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text, Qt::NoModifier);
}

class Session
{
public:
    Session()
    {
        m_strips = m_form.findChild<TagStrips *>();
        require(m_strips, "the window has its strips");
        m_panel1 = m_strips->findChild<QWidget *>(QStringLiteral("Panel1"));
        require(m_panel1, "Panel1 exists");
        // Built now, in the layout's order, so that the inputs name the same controls as ever.
        m_strips->buildEveryStrip();
        for (int i = 0; i < stripCount; ++i) {
            m_stripWidgets[i] = m_strips->findChild<QWidget *>(QLatin1String(places[i].name), Qt::FindDirectChildrenOnly);
            require(m_stripWidgets[i], "every strip exists", QLatin1String(places[i].name));
        }
        m_buttons = m_strips->findChildren<QAbstractButton *>();
        m_fields = m_strips->findChildren<QLineEdit *>();
        m_form.show();
        settle();
    }

    void step(Input &input)
    {
        switch (input.byte() % 8) {
        case 0: case 1: case 2: case 3:
            click(input.byte());
            break;
        case 4: case 5:
            type(input);
            break;
        case 6:
            select(input);
            break;
        default:
            if (input.byte() % 2)
                load(input);
            else
                resize(input);
        }
        settle();
    }

private:
    SourceEditor *editor() const { return m_form.editor(); }

    // What the user sees once the window has caught up, checked. The program's event
    // loop deletes what deleteLater() left, such as a replaced document; processEvents()
    // alone never does, so without this those would live as long as the window.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        followStrips();
        checkGeometry();
    }

    // The strips that the last step showed or hid, applied to the rule.
    void followStrips()
    {
        QList<int> shown;
        for (int i = 0; i < stripCount; ++i) {
            const bool visible = !m_stripWidgets[i]->isHidden();
            if (visible == m_stacking.isShown(i))
                continue;
            if (visible)
                shown << i;
            else
                m_stacking.hide(i);
        }
        for (int i : std::as_const(shown))
            m_stacking.show(i);
    }

    void checkGeometry() const
    {
        const int width = m_form.width();
        if (m_panel1->geometry() != QRect(0, 0, width, mainToolbarHeight) || m_panel1->isHidden())
            fail("Panel1 spans the top");
        int top = mainToolbarHeight;
        for (int strip : m_stacking.order()) {
            const QWidget *widget = m_stripWidgets[strip];
            if (widget->geometry() != QRect(0, top, width, places[strip].height))
                fail("a shown strip stands by the stacking rule",
                     QStringLiteral("%1 at %2 of width %3, expected at %4 of width %5")
                         .arg(widget->objectName()).arg(widget->y()).arg(widget->width()).arg(top).arg(width));
            top += places[strip].height;
        }
        if (m_strips->geometry() != QRect(0, 0, width, top))
            fail("the strips end below the last shown strip",
                 QStringLiteral("height %1, expected %2").arg(m_strips->height()).arg(top));
        if (editor()->geometry() != QRect(0, top, width, m_form.height() - top))
            fail("the editor fills what the strips leave",
                 QStringLiteral("editor at %1 of height %2 in a window of height %3, strips end at %4")
                     .arg(editor()->y()).arg(editor()->height()).arg(m_form.height()).arg(top));
    }

    // The button at the index, or the next one after it that could be clicked:
    // enabled, and the control under the pointer at its centre.
    QAbstractButton *clickable(int index) const
    {
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            QAbstractButton *button = m_buttons[(index + i) % m_buttons.size()];
            if (button->isEnabled() && m_strips->childAt(button->mapTo(m_strips, button->rect().center())) == button)
                return button;
        }
        return nullptr;
    }

    void click(int index)
    {
        QAbstractButton *button = clickable(index);
        require(button, "Panel1 always offers a button");
        const Writing *writing = writingOf(button->objectName());
        const QString before = editor()->rawText();
        // Positions, not a cursor: a cursor follows the edits.
        const int anchor = editor()->textCursor().anchor();
        const int position = editor()->textCursor().position();
        QString text;
        QList<const QLineEdit *> read;
        if (writing)
            text = expand(writing->text, read);

        QTest::mouseClick(button, Qt::LeftButton);

        const QString after = editor()->rawText();
        const QTextCursor caret = editor()->textCursor();
        if (!writing) {
            if (after != before || caret.anchor() != anchor || caret.position() != position)
                fail("a button that writes nothing leaves the text and the caret alone", button->objectName());
            return;
        }
        const QString lineBreak(QChar::ParagraphSeparator);
        QString expected;
        if (writing->appends) {
            expected = before + (before.isEmpty() || before.endsWith(lineBreak) ? text + lineBreak : lineBreak + text);
        } else {
            const int start = qMin(anchor, position);
            expected = before.left(start) + text + before.mid(qMax(anchor, position));
        }
        if (after != expected)
            fail("the text grows by exactly what the button writes",
                 QStringLiteral("%1 made \"%2\" of \"%3\", expected \"%4\"")
                     .arg(button->objectName(), after, before, expected));
        const int caretAfter = writing->appends ? int(expected.size()) : qMin(anchor, position) + int(text.size());
        if (caret.position() != caretAfter || caret.hasSelection())
            fail("the caret ends after what was written", button->objectName());
        if (!editor()->document()->isModified())
            fail("writing sets the modified flag", button->objectName());
        for (const QLineEdit *field : std::as_const(read)) {
            if (!field->text().isEmpty())
                fail("a panel empties the fields it wrote", field->objectName());
        }
    }

    // The text of a writing with the fields' current texts put in.
    QString expand(const char *pattern, QList<const QLineEdit *> &read) const
    {
        const QString source = QString::fromUtf8(pattern);
        QString text;
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (source[i] != u'{') {
                text += source[i];
                continue;
            }
            const qsizetype close = source.indexOf(u'}', i);
            const QString name = source.mid(i + 1, close - i - 1);
            const auto *field = m_strips->findChild<QLineEdit *>(name);
            require(field, "a written field exists", name);
            text += field->text();
            read << field;
            i = close;
        }
        return text;
    }

    // Selects the field at the index or the next visible one, then presses keys in it.
    void type(Input &input)
    {
        const int index = input.byte();
        const int how = input.byte();
        QLineEdit *field = nullptr;
        for (qsizetype i = 0; i < m_fields.size() && !field; ++i) {
            QLineEdit *candidate = m_fields[(index + i) % m_fields.size()];
            if (candidate->isVisibleTo(m_strips))
                field = candidate;
        }
        const QString before = editor()->rawText();
        if (field && how % 2)
            field->selectAll();
        for (int keys = how / 2 % 32; keys > 0; --keys) {
            const int key = input.byte();
            if (field)
                press(field, key);
        }
        require(editor()->rawText() == before, "typing into a field leaves the text alone");
    }

    void select(Input &input)
    {
        const int length = editor()->document()->characterCount();
        QTextCursor cursor(editor()->document());
        cursor.setPosition(input.word() % length);
        cursor.setPosition(input.word() % length, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
    }

    void resize(Input &input)
    {
        const int width = 100 + 4 * input.byte();
        m_form.resize(width, 100 + 4 * input.byte());
    }

    void load(Input &input)
    {
        QByteArray bytes;
        for (int count = input.byte(); count > 0; --count)
            bytes += char(input.byte());
        QString text = PageEncoding::decode(bytes).text;
        editor()->loadText(text);
        require(editor()->rawText() == text.replace(u'\n', QChar::ParagraphSeparator), "a loaded text is held as is");
    }

    TEditForm m_form;
    TagStrips *m_strips = nullptr;
    QWidget *m_panel1 = nullptr;
    QWidget *m_stripWidgets[stripCount] = {};
    QList<QAbstractButton *> m_buttons;
    QList<QLineEdit *> m_fields;
    Stacking m_stacking;
};

}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(onQtMessage);
    // Qt keeps the argument count by reference, and must not see the fuzzer's options.
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    new QApplication(qtArgc, qtArgv); // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    Session session;
    while (!input.atEnd())
        session.step(input);
    return 0;
}

/*
 * Draws a session's setup and then its operations one at a time from a single random stream. The
 * caller asks for an operation, runs it and asks again, so each draw sees the editor as the
 * operations before left it. next() filters what choose() proposes by the chosen mode, while the
 * mouse mode shifts the odds inside choose() itself. Adding, removing or reordering a draw changes
 * the sessions that existing seeds make.
 */
#include "generator.h"

#include "editorprobe.h"
#include "session.h"
#include "sourceeditor.h"

#include <iterator>

TextSpec::Run Generator::run(int length)
{
    TextSpec::Run run;
    // The bound is exclusive, so the kinds before Literal in the enum are drawn and Literal itself
    // is not.
    run.kind = TextSpec::Kind(rng.below(int(TextSpec::Kind::Literal)));
    run.length = length;
    run.seed = uint32_t(rng.next());
    return run;
}

// Lines of one to four runs: short ones, long ones of 4.1 k and more, now and then one up to longest.
TextSpec::Text Generator::text(int lines, int longPercent, int longest)
{
    TextSpec::Text text;
    for (int i = 0; i < lines; ++i) {
        TextSpec::Line line;
        // About 15 in 100 lines start out empty, but the long draw below may still replace that
        // length.
        int length = rng.chance(15) ? 0 : rng.between(1, 90);
        if (rng.chance(longPercent))
            length = rng.chance(85) ? rng.between(4100, 12000) : rng.between(12000, longest);
        for (int runs = rng.between(1, 4); runs > 0 && length > 0; --runs) {
            // The last run takes whatever is left, so the parts add up to length. With three runs
            // of 100 characters: 60, then 30 of the remaining 40, then 10. A part that takes
            // everything early ends the loop with fewer runs.
            const int part = runs == 1 ? length : rng.between(1, length);
            line << run(part);
            length -= part;
        }
        text << line;
    }
    return text;
}

Case Generator::setup()
{
    // One draw a statement, so that a seed makes the same session whatever order a
    // compiler evaluates the arguments of a call in.
    Case setup;
    const int width = rng.between(300, 1100);
    setup.size = QSize(width, rng.between(200, 800));
    const int lines = rng.between(1, 6);
    // More than half the lines are long, so most texts have seams to hit; the few sessions that
    // allow 200000 characters keep huge lines in play without slowing every run.
    setup.text = text(lines, 55, rng.chance(15) ? 200000 : 30000);
    return setup;
}

QString Generator::typed()
{
    // One to four draws, mixing what cursor movement can get wrong: the emoji takes two UTF-16
    // units, and the combining mark joins the character before it, which may be one already in the
    // text.
    QString text;
    for (int i = rng.between(1, 4); i > 0; --i) {
        switch (rng.below(8)) {
        case 0: text += QChar(u'a' + rng.below(26)); break;
        case 1: text += QChar(char16_t(0x0430 + rng.below(32))); break; // Cyrillic
        case 2: text += QStringLiteral("ў"); break;
        case 3: text += QStringLiteral("😀"); break;
        case 4: text += QChar(u' '); break;
        case 5: text += QChar(u'0' + rng.below(10)); break;
        case 6: text += QChar(u'\t'); break;
        default: text += QChar(char16_t(0x0301)); break; // a combining mark
        }
    }
    return text;
}

QPoint Generator::point(const Session &session)
{
    const QSize size = session.editor()->viewport()->size();
    // x has its own statement for the reason given in setup(): the order of the two draws must not
    // depend on the compiler.
    const int x = rng.below(size.width());
    return QPoint(x, rng.below(size.height()));
}

Operation Generator::next(const Session &session)
{
    // Proposals that the mode refuses are dropped and drawn again. The dropped ones have used up
    // random numbers, so one seed gives different sessions in different modes.
    for (;;) {
        Operation op = choose(session);
        // Up, Down, Home and End count only without Ctrl, but Page Up and Page Down count with it
        // too. In Text mode Home is drawn again while Ctrl+Home passes.
        const bool onRows = op.presses() || op.type == Operation::Type::Wheel || op.type == Operation::Type::Resize
            || (op.type == Operation::Type::Key && !op.control
                && (op.key == Qt::Key_Up || op.key == Qt::Key_Down || op.key == Qt::Key_Home || op.key == Qt::Key_End))
            || (op.type == Operation::Type::Key && (op.key == Qt::Key_PageUp || op.key == Qt::Key_PageDown));
        const bool movesByRows = op.type == Operation::Type::Key && !op.control
            && (op.key == Qt::Key_Up || op.key == Qt::Key_Down || op.key == Qt::Key_PageUp || op.key == Qt::Key_PageDown);
        switch (operations) {
        case Operations::All:
        case Operations::Mouse:
            return op;
        case Operations::Text:
            if (!onRows)
                return op;
            break;
        case Operations::Pages:
            // A proposal that does not move by rows still passes 15 times in 100, which changes
            // the text and the caret between the moves.
            if (movesByRows || rng.chance(15))
                return op;
            break;
        }
    }
}

Operation Generator::choose(const Session &session)
{
    Operation op;
    const qsizetype length = session.textLength();
    // The bounds below are running totals out of 100: keys 50, typing 12, caret 8, pointer 13,
    // menu 6, insert 4, append 1, clipboard text 4, empty clipboard 1, resize 1. Changing one
    // bound shifts the share of its neighbour as well.
    int choice = rng.below(100);
    if (operations == Operations::Mouse && rng.chance(60))
        choice = rng.between(70, 82);
    if (choice < 50) {
        op.type = Operation::Type::Key;
        static const int navigation[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                                         Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
        static const int editing[] = {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Insert};
        // Ctrl+U and Ctrl+K are Qt's deletions to the line's start and end; in the frame
        // Ctrl+K saves the code, the window alone leaves it to the editor.
        static const int letters[] = {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y,
                                      Qt::Key_D, Qt::Key_Q, Qt::Key_U, Qt::Key_K};
        const int group = rng.below(10);
        if (group < 5) {
            op.key = navigation[rng.below(int(std::size(navigation)))];
            op.control = rng.chance(30);
            op.shift = rng.chance(40);
        } else if (group < 8) {
            op.key = editing[rng.below(int(std::size(editing)))];
            op.control = rng.chance(30);
            // Shift+Return is a line separator, Shift+Del a cut, Shift+Ins a paste.
            op.shift = rng.chance(op.key == Qt::Key_Delete || op.key == Qt::Key_Insert ? 40 : 15);
            // Insert alone toggles nothing in either; with Ctrl or Shift it copies or pastes.
            if (op.key == Qt::Key_Insert && !op.shift)
                op.control = true;
        } else {
            op.key = letters[rng.below(int(std::size(letters)))];
            op.control = true;
            op.shift = op.key == Qt::Key_Z && rng.chance(50);
        }
    } else if (choice < 62) {
        op.type = Operation::Type::Type;
        op.literal = typed();
    } else if (choice < 70) {
        op.type = Operation::Type::Caret;
        const QList<qsizetype> seams = EditorProbe::seams(*session.editor());
        if (!seams.isEmpty() && rng.chance(80)) {
            op.position = seams.at(rng.below(int(seams.size())));
            // Up to three characters either side of a seam, which can fall outside the text near
            // its ends; the qBound below brings it back.
            op.position += rng.between(-3, 3);
        } else {
            // One more than the length, because the caret may also stand after the last character.
            op.position = rng.below(int(length + 1));
        }
        op.position = qBound<qsizetype>(0, op.position, length);
        // An anchor equal to the position means no selection. The others reach up to 3000
        // characters either way, enough to span a seam.
        op.anchor = rng.chance(60) ? op.position : qBound<qsizetype>(0, op.position + rng.between(-3000, 3000), length);
    } else if (choice < 83) {
        const int kind = rng.below(12);
        op.from = point(session);
        op.to = point(session);
        if (kind < 4) {
            op.type = Operation::Type::Click;
            op.shift = kind == 0;
        } else if (kind < 6) {
            op.type = Operation::Type::DoubleClick;
        } else if (kind < 8) {
            op.type = Operation::Type::TripleClick;
        } else if (kind < 9) {
            op.type = Operation::Type::DoubleThenClick;
        } else if (kind < 11) {
            op.type = Operation::Type::Drag;
        } else {
            op.type = Operation::Type::Wheel;
            // For the wheel, from is no place: its y carries a signed amount of 1 to 5, never 0,
            // and replaces the point drawn above.
            op.from = QPoint(0, rng.chance(50) ? rng.between(1, 5) : -rng.between(1, 5));
        }
    } else if (choice < 89) {
        static const char *const commands[] = {"cut", "copy", "paste", "delete", "selectall", "clear", "undo", "redo"};
        op.type = Operation::Type::Menu;
        op.option = QLatin1String(commands[rng.below(int(std::size(commands)))]);
    } else if (choice < 93) {
        op.type = Operation::Type::Insert;
        op.text = rng.chance(50) ? text(1, 0, 0) : text(rng.between(1, 3), 40, 20000);
    } else if (choice < 94) {
        op.type = Operation::Type::Append;
        op.text = text(1, 10, 8000);
    } else if (choice < 98) {
        op.type = Operation::Type::Clip;
        static const char *const breaks[] = {"lf", "crlf", "cr"};
        op.option = QLatin1String(breaks[rng.below(3)]);
        op.text = text(rng.between(1, 4), 40, 20000);
    } else if (choice < 99) {
        op.type = Operation::Type::ClipEmpty;
    } else {
        op.type = Operation::Type::Resize;
        const int width = rng.between(250, 1200);
        op.to = QPoint(width, rng.between(150, 900));
    }
    return op;
}

/*
 * Turns an Operation into one line of words and reads such a line back. Both directions look names
 * up in typeNames and keyNames, so each name is spelled once, and changing one changes which lines
 * can still be read. The first word picks the type; what follows is numbers, a command, or a text
 * in the form TextSpec writes. The switches in format and parse must agree on the order of those
 * words.
 */
#include "operation.h"

#include <QStringList>

#include <iterator>

// A key is written by its name here and read back by an exact match, case included. A key with no
// entry is written with an empty name, and parse returns false for that line.
const KeyName keyNames[] = {
    {Qt::Key_Left, "Left"},         {Qt::Key_Right, "Right"},   {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},
    {Qt::Key_Home, "Home"},         {Qt::Key_End, "End"},       {Qt::Key_PageUp, "PageUp"}, {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Return, "Return"},     {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Delete, "Delete"},
    {Qt::Key_Insert, "Insert"},     {Qt::Key_A, "A"},           {Qt::Key_C, "C"},           {Qt::Key_V, "V"},
    {Qt::Key_X, "X"},               {Qt::Key_Z, "Z"},           {Qt::Key_Y, "Y"},           {Qt::Key_D, "D"},
    {Qt::Key_Q, "Q"},               {Qt::Key_U, "U"},           {Qt::Key_K, "K"},
};
// The header declares keyNames without a bound, so code that sees just the header cannot take its
// size and needs this count.
const int keyNameCount = int(std::size(keyNames));

namespace {

struct TypeName
{
    Operation::Type type;
    const char *name;
};
const TypeName typeNames[] = {
    {Operation::Type::Key, "key"},         {Operation::Type::Type, "type"},
    {Operation::Type::Insert, "insert"},   {Operation::Type::Append, "append"},
    {Operation::Type::Menu, "menu"},       {Operation::Type::Clip, "clip"},
    {Operation::Type::ClipEmpty, "clipempty"}, {Operation::Type::Click, "click"},
    {Operation::Type::DoubleClick, "dclick"}, {Operation::Type::TripleClick, "tclick"},
    {Operation::Type::DoubleThenClick, "dclickclick"}, {Operation::Type::Drag, "drag"},
    {Operation::Type::Resize, "resize"},   {Operation::Type::Caret, "caret"},
    {Operation::Type::Wheel, "wheel"},
};

QString point(QPoint p)
{
    return QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
}

}

bool Operation::presses() const
{
    switch (type) {
    case Type::Click: case Type::DoubleClick: case Type::TripleClick: case Type::DoubleThenClick: case Type::Drag:
        return true;
    // A new type that uses a mouse button answers false until it is added to the list above.
    default:
        return false;
    }
}

QString Operation::format() const
{
    QString name;
    for (const TypeName &each : typeNames) {
        if (each.type == type)
            name = QLatin1String(each.name);
    }
    switch (type) {
    case Type::Key: {
        QString keyName;
        for (int i = 0; i < keyNameCount; ++i) {
            if (keyNames[i].key == key)
                keyName = QLatin1String(keyNames[i].name);
        }
        // Control comes before shift, so Left with both is written "key Left CS". With neither,
        // the separating space is left out too.
        const QString modifiers = QString(control ? QStringLiteral("C") : QString()) + (shift ? QStringLiteral("S") : QString());
        return name + u' ' + keyName + (modifiers.isEmpty() ? QString() : u' ' + modifiers);
    }
    case Type::Type:
        return name + u' ' + TextSpec::escape(literal);
    case Type::Insert: case Type::Append:
        return name + u' ' + TextSpec::format(text);
    case Type::Clip:
        return name + u' ' + option + u' ' + TextSpec::format(text);
    case Type::Menu:
        return name + u' ' + option;
    case Type::ClipEmpty:
        return name;
    case Type::Click:
        return name + u' ' + point(from) + (shift ? QStringLiteral(" S") : QString());
    case Type::DoubleClick: case Type::TripleClick:
        return name + u' ' + point(from);
    case Type::DoubleThenClick: case Type::Drag:
        return name + u' ' + point(from) + u' ' + point(to);
    case Type::Resize:
        return name + u' ' + point(to);
    case Type::Caret:
        return name + QStringLiteral(" %1 %2").arg(position).arg(anchor);
    case Type::Wheel:
        // The steps travel in from.y(). The x has no place in the line, and parse sets it to 0.
        return name + QStringLiteral(" %1").arg(from.y());
    }
    return name;
}

// The operation is overwritten even when the result is false, so the caller has to check the
// result before using it.
bool Operation::parse(const QString &line, Operation &operation)
{
    // Empty parts are kept. An empty line therefore gives one empty word, which keeps words.at(0)
    // valid, and doubled spaces inside a text survive the join below.
    const QStringList words = line.split(u' ');
    operation = Operation();
    bool known = false;
    for (const TypeName &each : typeNames) {
        if (words.at(0) == QLatin1String(each.name)) {
            operation.type = each.type;
            known = true;
        }
    }
    if (!known)
        return false;
    bool ok = true;
    // A missing or malformed word gives 0 and clears ok, which no later good number can set again.
    // So "drag 1 2 3" returns false, with to left at (3, 0).
    const auto number = [&](int i) {
        bool good = false;
        const int value = i < words.size() ? words.at(i).toInt(&good) : 0;
        ok = ok && good;
        return value;
    };
    const QString rest = words.mid(1).join(u' ');
    switch (operation.type) {
    case Type::Key: {
        // Starting from false makes an unknown or missing key name fail. The modifiers are
        // optional and their order is free: "SC" reads like "CS", and other letters are passed
        // over.
        ok = false;
        for (int i = 0; i < keyNameCount; ++i) {
            if (words.size() > 1 && words.at(1) == QLatin1String(keyNames[i].name)) {
                operation.key = keyNames[i].key;
                ok = true;
            }
        }
        const QString modifiers = words.size() > 2 ? words.at(2) : QString();
        operation.control = modifiers.contains(u'C');
        operation.shift = modifiers.contains(u'S');
        return ok;
    }
    case Type::Type:
        operation.literal = TextSpec::unescape(rest);
        return !operation.literal.isEmpty();
    case Type::Insert: case Type::Append:
        return TextSpec::parse(rest, operation.text);
    case Type::Clip:
        // An absent word gives an empty option, which the list below refuses, so no bounds check
        // is needed. The text is everything from the third word on, joined again with the spaces
        // it was split at.
        operation.option = words.value(1);
        return TextSpec::parse(words.mid(2).join(u' '), operation.text)
            && QStringList{QStringLiteral("lf"), QStringLiteral("crlf"), QStringLiteral("cr")}.contains(operation.option);
    case Type::Menu:
        operation.option = rest;
        return QStringList{QStringLiteral("cut"), QStringLiteral("copy"), QStringLiteral("paste"), QStringLiteral("delete"),
                           QStringLiteral("selectall"), QStringLiteral("clear"), QStringLiteral("undo"),
                           QStringLiteral("redo")}.contains(rest);
    case Type::ClipEmpty:
        return true;
    case Type::Click:
        operation.from = QPoint(number(1), number(2));
        operation.shift = words.value(3) == QLatin1String("S");
        return ok;
    case Type::DoubleClick: case Type::TripleClick:
        operation.from = QPoint(number(1), number(2));
        return ok;
    case Type::DoubleThenClick: case Type::Drag:
        operation.from = QPoint(number(1), number(2));
        operation.to = QPoint(number(3), number(4));
        return ok;
    case Type::Resize:
        operation.to = QPoint(number(1), number(2));
        return ok;
    case Type::Caret:
        operation.position = number(1);
        operation.anchor = number(2);
        return ok;
    case Type::Wheel:
        operation.from = QPoint(0, number(1));
        return ok;
    }
    return false;
}

/*
 * Builds the test documents out of a fixed list of words and a few HTML patterns, chosen by a
 * generator with a constant seed. Each page starts its own ElementSource, so its text does not
 * depend on what was generated before. Sizes are counted in characters, which works because
 * writeDocument saves in Windows-1251, where a character takes one byte.
 */
#include "samples.h"

#include "filewriter.h"
#include "textfile.h"

#include <QStringList>

#include <random>

namespace {

const QStringList &words()
{
    static const QStringList list = QStringLiteral(
        "Беларусь край лясоў і азёр старажытныя гарады Полацак Тураў Наваградак захоўваюць "
        "памяць пра княствы мова мае багатую гісторыю пісьменства ад Францыска Скарыны "
        "да сучасных паэтаў вёска поле рака Нёман Дзвіна Прыпяць ўвосень лісце жоўкне "
        "навіны культура адукацыя спадчына музей бібліятэка кніга сшытак урок настаўнік "
        "сёння заўтра учора сяброўства праца свята песня кірмаш хата жыццё ў і з на па")
        .split(u' ');
    return list;
}

const QStringList &elements()
{
    static const QStringList list = {
        QStringLiteral("<p class=\"tekst\">%1</p>"),
        QStringLiteral("<li><a href=\"/naviny/%2.html\" title=\"%1\">%1</a></li>"),
        QStringLiteral("<div class=\"artykul\"><span>%1</span></div>"),
        QStringLiteral("<td class=\"slupok\">%1</td>"),
        QStringLiteral("<h2 id=\"r%2\">%1</h2>"),
        QStringLiteral("<b>%1</b> <i>%1</i>"),
    };
    return list;
}

// Random HTML elements filled with prose; the same sequence on every run.
class ElementSource
{
public:
    QString next(int minLength, int maxLength)
    {
        // The order of the pick() calls is part of the result: moving or adding one changes every
        // text generated after it.
        const QString &element = elements().at(pick(elements().size()));
        const QString indent(pick(4) * 2, u' ');
        const QString number = QString::number(pick(100000));
        // Both ends are included: 60 and 120 draw from 61 values, 0 to 60, on top of 60.
        const qsizetype target = minLength + pick(maxLength - minLength + 1);
        QString prose = word();
        QString line;
        // Not arg(): not every element has a number in it.
        while ((line = indent + QString(element).replace(QLatin1String("%2"), number).replace(QLatin1String("%1"), prose)).size() < target)
            prose += u' ' + word();
        // The last word can overshoot, more so where the prose appears twice in the element. A
        // line of 125 is cut to 120, even in the middle of its closing tag.
        return line.left(maxLength);
    }

private:
    // The count must not be 0. The C++ standard fixes the numbers of mt19937 but not those of its
    // distributions, hence the plain remainder.
    qsizetype pick(qsizetype count) { return qsizetype(generator() % quint32(count)); }
    const QString &word() { return words().at(pick(words().size())); }

    std::mt19937 generator{1251};
};

}

QString Samples::htmlPage(qsizetype bytes)
{
    ElementSource source;
    QString text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        text += source.next(60, 120);
        text += u'\n';
        // CR LF in the file: one byte more per line than in memory.
        bytes -= 1;
    }
    return text;
}

QString Samples::minifiedPage(qsizetype bytes)
{
    ElementSource source;
    QString text;
    // The loop can pass the size by most of one element, at most 120 characters, so the spare room
    // avoids a reallocation.
    text.reserve(bytes + 200);
    while (text.size() < bytes)
        text += source.next(60, 120).trimmed();
    text.truncate(bytes);
    return text;
}

bool Samples::writeDocument(const QString &path, const QString &text)
{
    return FileWriter::write(path, PageEncoding::encode(text, PageEncoding::Encoding::Windows1251).bytes).ok;
}

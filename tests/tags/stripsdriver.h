#pragma once

#include "tagstrips.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

// Drives a TagStrips as its user would. A click lands on whatever control lies
// under the pointer at the named control's centre, so a hidden strip's button
// or the lower button of a stacked pair cannot be clicked; text is typed only
// into fields that can be seen.
class StripsDriver
{
public:
    // The strips' host, as a document window would be; show it for focus to work.
    QWidget window;
    TagStrips &strips = *new TagStrips(&window);
    QSignalSpy inserted{&strips, &TagStrips::insertRequested};
    QSignalSpy appended{&strips, &TagStrips::appendLineRequested};

    // Each step clicks the control it names, or, written "field=text", selects
    // the field's text and types text over it. Stops at the first step that a
    // user could not take and says why.
    bool run(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const qsizetype equals = step.indexOf(u'=');
            const bool ok = equals < 0 ? click(step) : type(step.left(equals), step.mid(equals + 1));
            if (!ok)
                return false;
        }
        return true;
    }

    // The strips are built when first shown; this builds them all now, still hidden,
    // for a test that looks at every control.
    void buildEveryStrip() { strips.buildEveryStrip(); }

    template<class T = QWidget>
    T *widget(const QString &name) const
    {
        return strips.findChild<T *>(name);
    }

    // The control a click at the named control's centre would reach.
    QWidget *underPointer(const QString &name) const
    {
        const QWidget *target = widget(name);
        return target ? strips.childAt(target->mapTo(&strips, target->rect().center())) : nullptr;
    }

    QString text(const QString &field) const { return widget<QLineEdit>(field)->text(); }

    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList result;
        for (const QList<QVariant> &arguments : spy)
            result << arguments.at(0).toString();
        return result;
    }
    QStringList insertions() const { return texts(inserted); }
    QStringList appendedLines() const { return texts(appended); }

    // The strips shown below Panel1, top to bottom.
    QList<QWidget *> shownStrips() const
    {
        static const QRegularExpression stripName(QStringLiteral("^(Panel2|Options\\d+)$"));
        QList<QWidget *> shown;
        for (QWidget *strip : strips.findChildren<QWidget *>(stripName, Qt::FindDirectChildrenOnly)) {
            if (!strip->isHidden())
                shown << strip;
        }
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return shown;
    }

    QStringList shown() const
    {
        QStringList names;
        for (const QWidget *strip : shownStrips())
            names << strip->objectName();
        return names;
    }

private:
    bool click(const QString &name)
    {
        QWidget *target = widget(name);
        QWidget *hit = underPointer(name);
        if (!target || hit != target) {
            qInfo("%s cannot be clicked: %s is under the pointer", qPrintable(name),
                  hit ? qPrintable(hit->objectName()) : "nothing");
            return false;
        }
        QTest::mouseClick(target, Qt::LeftButton);
        return true;
    }

    bool type(const QString &name, const QString &text)
    {
        auto *field = widget<QLineEdit>(name);
        if (!field || !field->isVisibleTo(&strips)) {
            qInfo("%s cannot be typed into", qPrintable(name));
            return false;
        }
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
        return true;
    }
};

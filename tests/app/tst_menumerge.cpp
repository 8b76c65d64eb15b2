/*
 * Checks how a frame's menus and a document's menus are merged into one bar by their group index.
 * Each row gives both lists and the expected result as short strings; menusFrom() turns the
 * strings into real menus, the merge runs on them, and describe() turns the result back into a
 * string, so titles, indexes and order are compared at once.
 */
#include "menumerge.h"
#include "testsupport.h"

#include <QMenu>

#include <memory>
#include <vector>

// Menus written as "title:index", separated by spaces; "Файл:0 Даведка:9".
class MenuMergeTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }

    void mergeByGroupIndex_data();
    void mergeByGroupIndex();

private:
    QList<QMenu *> menusFrom(const QString &description);
    static QString describe(const QList<QMenu *> &menus);

    // Keeps the menus alive, since the lists hold bare pointers. They pile up over the rows until
    // the test object is destroyed.
    std::vector<std::unique_ptr<QMenu>> owned;
};

// Every entry needs its colon, and a title cannot contain a space. An empty string gives an empty
// list.
QList<QMenu *> MenuMergeTest::menusFrom(const QString &description)
{
    QList<QMenu *> menus;
    const QStringList entries = description.split(u' ', Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(u':');
        auto menu = std::make_unique<QMenu>(parts[0]);
        menu->setProperty("groupIndex", parts[1].toInt());
        menus << menu.get();
        owned.push_back(std::move(menu));
    }
    return menus;
}

QString MenuMergeTest::describe(const QList<QMenu *> &menus)
{
    QStringList entries;
    for (const QMenu *menu : menus)
        entries << QStringLiteral("%1:%2").arg(menu->title()).arg(menu->property("groupIndex").toInt());
    return entries.join(u' ');
}

void MenuMergeTest::mergeByGroupIndex_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("merged");

    QTest::newRow("no child menus") << "Файл:0 Даведка:9" << "" << "Файл:0 Даведка:9";
    // The child's title is in lower case, so the result shows whose menu with index 0 was kept.
    QTest::newRow("same index replaces") << "Файл:0 Даведка:9" << "файл:0" << "файл:0 Даведка:9";
    QTest::newRow("other index inserts in order") << "Файл:0 Даведка:9" << "Праўка:1" << "Файл:0 Праўка:1 Даведка:9";
    QTest::newRow("document's file and edit") << "Файл:0 Даведка:9" << "файл:0 Праўка:1" << "файл:0 Праўка:1 Даведка:9";
    QTest::newRow("child before every frame menu") << "Файл:3 Даведка:9" << "Праўка:1" << "Праўка:1 Файл:3 Даведка:9";
    QTest::newRow("child after every frame menu") << "Файл:0 Даведка:9" << "Вокны:12" << "Файл:0 Даведка:9 Вокны:12";
    QTest::newRow("replaces every frame menu of the index") << "Файл:0 Друк:0 Даведка:9" << "файл:0" << "файл:0 Даведка:9";
    QTest::newRow("several child menus of one index") << "Файл:0 Даведка:9" << "файл:0 друк:0" << "файл:0 друк:0 Даведка:9";
    // Both lists are put in order: 0 and 9 from the frame, 12 and 1 from the child, give 0, 1, 9,
    // 12.
    QTest::newRow("child menus out of order") << "Файл:0 Даведка:9" << "Вокны:12 Праўка:1" << "Файл:0 Праўка:1 Даведка:9 Вокны:12";
    QTest::newRow("frame menus out of order") << "Даведка:9 Файл:0" << "Праўка:1" << "Файл:0 Праўка:1 Даведка:9";
}

void MenuMergeTest::mergeByGroupIndex()
{
    QFETCH(QString, frame);
    QFETCH(QString, child);
    QFETCH(QString, merged);

    // The leading "::" reaches the function under test; without it the name would mean this test
    // slot.
    QCOMPARE(describe(::mergeByGroupIndex(menusFrom(frame), menusFrom(child))), merged);
}

QTEST_MAIN(MenuMergeTest)
#include "tst_menumerge.moc"

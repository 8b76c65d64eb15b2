/*
 * Merges two menu lists by an integer property of each menu, filtering the frame's list first and
 * sorting the joined list last.
 */
#include "menumerge.h"

#include <QMenu>

#include <algorithm>

namespace {

int groupIndex(const QMenu *menu)
{
    return menu->property("groupIndex").toInt();
}

}

QList<QMenu *> mergeByGroupIndex(const QList<QMenu *> &frameMenus, const QList<QMenu *> &childMenus)
{
    QList<QMenu *> merged;
    for (QMenu *menu : frameMenus) {
        const bool replaced = std::any_of(childMenus.cbegin(), childMenus.cend(),
                                          [menu](const QMenu *child) { return groupIndex(child) == groupIndex(menu); });
        if (!replaced)
            merged << menu;
    }
    merged << childMenus;
    // Stable, so that menus of equal index keep their order: indexes 0, 9 joined with 1, 1 give 0,
    // 1, 1, 9.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const QMenu *a, const QMenu *b) { return groupIndex(a) < groupIndex(b); });
    return merged;
}

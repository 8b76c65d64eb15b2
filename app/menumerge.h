#pragma once

#include <QList>

class QMenu;

// The menus of a frame and its active child, merged by their "groupIndex"
// property: a child menu replaces the frame's menus of its index, the others
// join in index order.
QList<QMenu *> mergeByGroupIndex(const QList<QMenu *> &frameMenus, const QList<QMenu *> &childMenus);

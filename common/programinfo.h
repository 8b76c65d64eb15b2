#pragma once

#include <QString>

// The few program-wide facts that more than one window shows.
namespace ProgramInfo {

// Task-bar entry and caption of plain message boxes.
inline QString title() { return QStringLiteral("Veskor"); }

// The author's contact address, shown by the parting message and the author window.
inline QString authorEmail() { return QStringLiteral("author@veskor.example.org"); }

}

#pragma once

class QString;
class QWidget;

// Tells about the copies of a file's old bytes that a save writing into the
// file itself left beside it when it was cut short: where each is, its size
// and time. They stay where they are; only the user removes them.
void tellCopiesLeftBeside(QWidget *parent, const QString &path);

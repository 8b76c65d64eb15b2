#pragma once

class QString;
class QWidget;

// The program's one error handler: every command that fails ends here, so the
// user always sees what went wrong and the program carries on.
void showError(QWidget *parent, const QString &text);

#pragma once

class QApplication;

// Everything the program sets up before its frame: the title and icon that every
// window and message box shows, the fonts its layouts name and the Belarusian
// texts of Qt's own dialogs and buttons.
void setUpApplication(QApplication &app);

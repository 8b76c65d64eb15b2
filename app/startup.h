#pragma once

class QApplication;

// Everything the program sets up before its frame: the icon that every window
// shows, the fonts its layouts name and the Belarusian texts of Qt's own
// dialogs and buttons. No display name: Qt would add it to every caption. No settings file either, not even
// Qt's own.
void setUpApplication(QApplication &app);

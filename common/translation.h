#pragma once

class QCoreApplication;

// Qt ships no Belarusian catalogue, so the texts Qt itself draws (file dialogs,
// message-box buttons, the context menus of text fields) come from the one the
// program carries. Installed whatever the user's locale: the interface is Belarusian.
void installTranslation(QCoreApplication &app);

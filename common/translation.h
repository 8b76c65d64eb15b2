#pragma once

class QCoreApplication;
class QFileDialog;

// Qt ships no Belarusian catalogue, so the texts Qt itself draws (file dialogs,
// message-box buttons, the context menus of text fields) come from the one the
// program carries. Installed whatever the user's locale: the interface is Belarusian.
void installTranslation(QCoreApplication &app);

// The detail view of Qt's own file dialog takes its sizes and dates from the
// system's locale and its file types from the MIME database, none of which speaks
// Belarusian here: this gives the dialog a model that writes all three in Belarusian,
// with types and icons told by the name alone, so that listing a folder opens no file.
// For a dialog with Qt's widgets (QFileDialog::DontUseNativeDialog).
void translateFileDetails(QFileDialog &dialog);

#pragma once

#include <QLibraryInfo>
#include <QString>

namespace ui {

// Loads Qt's own texts in Japanese (qtbase_ja from `folder`), so that the file dialogs, the boxes' buttons and the
// text fields' context menu speak the window's language. False, and Qt's English texts, where the file is missing.
bool InstallQtTranslations(const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace ui

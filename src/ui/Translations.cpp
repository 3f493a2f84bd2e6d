/*
 * Loads the texts into a translator and hands it to the application object, which must exist
 * before the call.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace ui {

bool InstallQtTranslations(const QString& folder) {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    // After either failure the unique_ptr still owns the translator and deletes it.
    if (!translator->load(QStringLiteral("qtbase_ja"), folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release(); // the application owns it
    return true;
}

} // namespace ui

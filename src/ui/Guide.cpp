#include "Guide.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace ui::guide {

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// From the program's folder: Windows keeps everything beside the program; elsewhere bin/ and share/doc/velbrook/
// share one prefix (/usr, /usr/local, a scratch root of the package).
constexpr const char* kInstalledFolder = kWindows ? "." : "../share/doc/velbrook";
// A build tree: the program in src/ui/, the pages in docs/.
constexpr const char* kBuildFolder = "../../docs";

QString PathIn(const QString& programFolder, const char* folder, const QString& language) {
    return QDir::cleanPath(
        QDir(programFolder).filePath(QString::fromLatin1(folder) + QLatin1Char('/') + FileName(language)));
}

} // namespace

QString Language(const QLocale& locale) {
    // The languages of the user interface rather than the locale's own: on Windows the system locale is that of
    // the formats (dates, numbers), which a Japanese user may have set otherwise.
    const QStringList languages = locale.uiLanguages();
    const QString first = languages.isEmpty() ? QStringLiteral("C") : languages.first();
    return first == QLatin1String("C") || first.startsWith(QLatin1String("ja")) ? QStringLiteral("ja")
                                                                                : QStringLiteral("en");
}

QString FileName(const QString& language) {
    return QStringLiteral("guide.%1.html").arg(language);
}

QStringList Places(const QString& programFolder, const QString& language) {
    return {PathIn(programFolder, kInstalledFolder, language), PathIn(programFolder, kBuildFolder, language)};
}

QString Find(const QString& programFolder, const QString& language) {
    for (const QString& place : Places(programFolder, language))
        if (QFileInfo(place).isFile())
            return place;
    return QString();
}

QString InstalledPlace(const QString& programFolder, const QString& language) {
    return QDir::toNativeSeparators(PathIn(programFolder, kInstalledFolder, language));
}

QString HelpLines() {
    return kWindows ? QStringLiteral("The user's guide: guide.ja.html (Japanese) and guide.en.html (English) beside "
                                     "velbrook.exe;\nF1 in the window opens it.\n")
                    : QStringLiteral("The user's guide: /usr/share/doc/velbrook/guide.ja.html (Japanese) and "
                                     "guide.en.html (English)\n(share/doc/velbrook under the installation's prefix); "
                                     "F1 in the window opens it.\n");
}

} // namespace ui::guide

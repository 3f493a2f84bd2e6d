#include "Settings.h"

#include "EInOutError.h"
#include "IniFile.h"
#include "ReplacingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ui::settings {

namespace {

constexpr char kFileName[] = "velbrook.ini";
constexpr char kSection[] = "DirSec";
constexpr char kKey[] = "LastFile";

// Tried by creating a file there: on Windows, permission bits say little about what may be written.
bool CanWriteIn(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/velbrook-XXXXXX.tmp"));
    return probe.open();
}

[[noreturn]] void ThrowCannotWrite(const QString& iniPath, int code) {
    throw strio::EInOutError(code, QDir::toNativeSeparators(iniPath).toStdString() + " に書き込めません");
}

} // namespace

QString FilePath() {
    return FilePath(QCoreApplication::applicationDirPath(),
                    QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString FilePath(const QString& executableFolder, const QString& perUserFolder) {
    const QString folder = CanWriteIn(executableFolder) || perUserFolder.isEmpty() ? executableFolder : perUserFolder;
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

std::string ReadLastFile(const QString& iniPath) {
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    return ini::ReadValue(std::string_view(content.constData(), static_cast<std::size_t>(content.size())), kSection,
                          kKey)
        .value_or(std::string());
}

void WriteLastFile(const QString& iniPath, const std::string& value) {
    // A line break would split the value's line: such a name (Linux allows it) is not stored, and the file keeps
    // the former one and every other byte.
    if (value.find_first_of("\r\n") != std::string::npos)
        return;
    QByteArray content;
    {
        QFile file(iniPath);
        // A file that exists but cannot be read is not replaced: its other content would be lost.
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
        else if (file.exists())
            ThrowCannotWrite(iniPath, 5);
    }
    const std::string updated =
        ini::WriteValue(std::string_view(content.constData(), static_cast<std::size_t>(content.size())), kSection,
                        kKey, value);
    try {
        QDir().mkpath(QFileInfo(iniPath).absolutePath());
        strio::ReplacingFile file(QFile::encodeName(iniPath).toStdString());
        file.Write(updated);
        file.Commit();
    } catch (const strio::EInOutError& e) {
        ThrowCannotWrite(iniPath, e.ErrorCode());
    }
}

} // namespace ui::settings

#include "Settings.h"

#include "EInOutError.h"
#include "IniFile.h"
#include "NativePath.h"
#include "ReplacingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32

// The folder of the running executable, as the system names it.
QString ExecutableFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(name.size() * 2);
    }
    return QFileInfo(QString::fromStdWString(name)).absolutePath();
}

// %APPDATA%\velbrook: where Windows keeps a user's settings of a program.
QString PerUserFolder() {
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QString() : QDir(appData).filePath(QStringLiteral("velbrook"));
}

#else

QString ExecutableFolder() {
    return QCoreApplication::applicationDirPath();
}

QString PerUserFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

#endif

} // namespace

QString FilePath() {
    return FilePath(ExecutableFolder(), PerUserFolder());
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
    const std::string updated = ini::WriteValue(
        std::string_view(content.constData(), static_cast<std::size_t>(content.size())), kSection, kKey, value);
    try {
        QDir().mkpath(QFileInfo(iniPath).absolutePath());
        strio::ReplacingFile file(PathBytes(iniPath));
        file.Write(updated);
        file.Commit();
    } catch (const strio::EInOutError& e) {
        ThrowCannotWrite(iniPath, e.ErrorCode());
    }
}

} // namespace ui::settings

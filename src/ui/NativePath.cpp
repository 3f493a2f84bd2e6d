#include "NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifdef _WIN32
#include <QStringDecoder>

#include <windows.h>

#include <shellapi.h>
#else
#include "NativeFile.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <string_view>

#include <unistd.h>
#endif

namespace ui {

#ifdef _WIN32

std::string PathBytes(const QString& path) {
    return path.toStdString();
}

QString PathFromBytes(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())) : name;
}

QString PathFromUrl(const QUrl& url) {
    return url.toLocalFile();
}

QString AbsolutePath(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

QString ShownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QStringList ProgramWords(int argc, char** argv) {
    QStringList words;
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        // The C runtime splits the same line by the same rules; should it count otherwise, argv is taken.
        if (count == argc)
            for (int i = 0; i < count; ++i)
                words.append(QString::fromWCharArray(wide[i]));
        ::LocalFree(wide);
    }
    if (words.size() != argc) {
        words.clear();
        for (int i = 0; i < argc; ++i)
            words.append(QString::fromLocal8Bit(argv[i]));
    }
    return words;
}

#else

namespace {

constexpr char16_t kByteCarrier = 0xDC00; // + the byte, for the bytes 0x80 to 0xFF

// The length of the UTF-8 character at `at`, or 0 when the byte there starts none (overlong forms and
// surrogates included, as a decoder refuses them).
std::size_t Utf8CharLength(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : low;
        high = first == 0xED ? 0x9F : high;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : low;
        high = first == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (bytes.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsCarriedByte(const QString& path, qsizetype i) {
    const char16_t c = path.at(i).unicode();
    return c >= kByteCarrier + 0x80 && c <= kByteCarrier + 0xFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

// One folder or file name as read: see ShownPath(). The files that name a file read it the same way.
QString ShownName(std::string_view bytes) {
    const std::string shown = strio::native::ShownName(bytes);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString CurrentFolder() {
    std::string buffer(512, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return PathFromBytes(buffer);
}

} // namespace

std::string PathBytes(const QString& path) {
    std::string bytes;
    qsizetype done = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!IsCarriedByte(path, i))
            continue;
        bytes += QStringView(path).mid(done, i - done).toUtf8().toStdString();
        bytes += static_cast<char>(path.at(i).unicode() - kByteCarrier);
        done = i + 1;
    }
    bytes += QStringView(path).mid(done).toUtf8().toStdString();
    return bytes;
}

QString PathFromBytes(const std::string& bytes) {
    QString name;
    std::size_t done = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8CharLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.data() + done, static_cast<qsizetype>(at - done));
        name += QChar(static_cast<char16_t>(kByteCarrier + static_cast<unsigned char>(bytes[at])));
        done = ++at;
    }
    name += QString::fromUtf8(bytes.data() + done, static_cast<qsizetype>(bytes.size() - done));
    return name;
}

QString PathFromUrl(const QUrl& url) {
    // A file on another host keeps Qt's form of it ("//host/path").
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return PathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

QString AbsolutePath(const QString& path) {
    // Not through QFileInfo, which spells the name as UTF-8 on the way and so loses the bytes carried.
    return QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path : CurrentFolder() + QLatin1Char('/') + path);
}

QString ShownPath(const QString& path) {
    bool carries = false;
    for (qsizetype i = 0; i < path.size() && !carries; ++i)
        carries = IsCarriedByte(path, i);
    if (!carries)
        return path;
    const std::string bytes = PathBytes(path);
    QString shown;
    std::size_t start = 0;
    for (std::size_t slash = bytes.find('/'); slash != std::string::npos; slash = bytes.find('/', start)) {
        shown += ShownName(std::string_view(bytes).substr(start, slash - start)) + QLatin1Char('/');
        start = slash + 1;
    }
    return shown + ShownName(std::string_view(bytes).substr(start));
}

QStringList ProgramWords(int argc, char** argv) {
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words.append(PathFromBytes(argv[i]));
    return words;
}

#endif

} // namespace ui

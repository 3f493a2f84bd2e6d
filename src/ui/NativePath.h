#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>

namespace ui {

// A file name as the core takes it: the system's bytes on Linux; UTF-8 on Windows, where the core hands names to
// the system as UTF-16, so that names outside the ANSI code page work too.
inline std::string PathBytes(const QString& path) {
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

// A file name back from such bytes. On Windows a name that is no UTF-8 is read in the ANSI code page, as settings
// files of older versions hold it.
inline QString PathFromBytes(const std::string& bytes) {
#ifdef _WIN32
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())) : name;
#else
    return QFile::decodeName(bytes.c_str());
#endif
}

} // namespace ui

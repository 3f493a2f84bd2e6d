/*
 * Turns failures of window handlers into error boxes: RunGuarded catches what a handler throws and
 * passes the message through ErrorBoxText to the Dialogs it was given.
 */
#include "ErrorBox.h"

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "EInOutError.h"

#include <QFileInfo>

#include <new>
#include <string>

namespace ui {

QString ApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    // "VELBROOK.EXE" has its first dot at index 8, leaving "VELBROOK", which becomes "Velbrook".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(std::string_view utf8Message) {
    QString text = QString::fromUtf8(utf8Message.data(), static_cast<qsizetype>(utf8Message.size()));
    if (utf8Message.empty())
        return text;
    std::size_t last = utf8Message.size() - 1;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so that a whole
    // character is converted.
    while (last > 0 && (static_cast<unsigned char>(utf8Message[last]) & 0xC0) == 0x80)
        --last;
    const std::string bytes = strio::ansi::FromUtf8(utf8Message.substr(last));
    if (!bytes.empty() && static_cast<unsigned char>(bytes.front()) > '.')
        text += QLatin1Char('.');
    return text;
}

void RunGuarded(Dialogs& dialogs, const QString& title, const std::function<void()>& handler,
                const QString& fileName) noexcept {
    std::string message;
    try {
        handler();
        return;
    } catch (const strio::EInOutError& e) {
        message = e.what();
    } catch (const std::bad_alloc&) {
        message = "メモリが不足しています";
    } catch (const std::exception& e) {
        message = e.what();
    }
    // The "." rule sees the message alone; the file name is put in front afterwards.
    const QString text = ErrorBoxText(message);
    dialogs.ShowMessage(MessageKind::Error, title, fileName.isEmpty() ? text : fileName + QStringLiteral(": ") + text);
}

} // namespace ui

#include "CommandLine.h"
#include "QtDialogs.h"
#include "Settings.h"
#include "Translations.h"
#include "uMain.h"

#include <QApplication>
#include <QTimer>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kNoDisplay[] = "velbrook: no display to show the window on";

// Qt ends a program whose display cannot be opened with several lines and an abort. While the application
// starts, the platform's complaints are held back and a fatal one becomes a single line and exit status 1.
QtMessageHandler previousHandler = nullptr;
QByteArray platformComplaint;

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const QByteArray why = platformComplaint.isEmpty() ? message.toLocal8Bit() : platformComplaint;
        std::fprintf(stderr, "%s (%s)\n", kNoDisplay, why.constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0) {
        if (platformComplaint.isEmpty())
            platformComplaint = message.toLocal8Bit();
        return;
    }
    previousHandler(type, context, message);
}

// On X11 and Wayland systems a window needs one of the two; a chosen platform (offscreen, vnc...) decides alone.
bool HasDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[]) {
    ui::ProgramArguments arguments(argc, argv);
    // --help and --version answer without a window, so also where there is no display.
    const ui::CommandLine early = ui::ParseCommandLine(arguments.All());
    if (early.action == ui::CommandLine::Action::Help || early.action == ui::CommandLine::Action::Version) {
        Print(stdout, early.action == ui::CommandLine::Action::Help ? ui::HelpText() : ui::VersionText());
        return 0;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", kNoDisplay);
        return 1;
    }
    previousHandler = qInstallMessageHandler(StartupMessages);
    QApplication app(arguments.QtArgc(), arguments.QtArgv());
    qInstallMessageHandler(previousHandler);
    if (!platformComplaint.isEmpty())
        qWarning("%s", platformComplaint.constData());
    QCoreApplication::setApplicationName(QStringLiteral("velbrook"));
    // What is left once Qt has taken its own options, and what followed "--".
    const ui::CommandLine line = ui::ParseCommandLine(arguments.Ours());
    if (line.action == ui::CommandLine::Action::Usage) {
        Print(stderr, ui::UsageText(line.error));
        return 2;
    }
    ui::InstallQtTranslations();
#ifdef SIGPIPE
    // A pipe whose reader goes away during a save fails that save with an error box, not the whole window.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    ui::QtDialogs dialogs;
    ui::TfmMain fmMain(dialogs, ui::settings::FilePath());
    dialogs.SetParent(&fmMain);
    // Also when the session ends without the window being closed.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &fmMain, [&fmMain] { fmMain.close(); });
    fmMain.show();
    // Merged once the window is up, each file as a drop of its own.
    // Then the translation opens over them, as 翻訳を開く opens it.
    if (!line.files.isEmpty())
        QTimer::singleShot(0, &fmMain, [&fmMain, line] {
            fmMain.OpenFiles(line.files);
            if (!line.translation.isEmpty())
                fmMain.Guard([&] { fmMain.OpenTranslationFiles(line.translation, line.original); },
                             ui::ShownPath(line.translation));
        });
    return app.exec();
}

#pragma once

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "uMain.h"
#include "uTarvStrIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QFileDevice>
#else
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#endif

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace uitest {

// Stands in for the user: records every beep, box and prompt in order, and answers the prompts from a script
// (no answer left: cancel).
class RecordingDialogs final : public ui::Dialogs {
public:
    struct Message {
        ui::MessageKind kind;
        QString title;
        QString text;
    };

    void Beep() override { events.push_back(QStringLiteral("beep")); }
    void ShowMessage(ui::MessageKind kind, const QString& title, const QString& text) override {
        messages.push_back({kind, title, text});
        events.push_back(title + QLatin1Char(':') + text);
    }
    std::optional<ui::SaveAnswer> AskSaveFile(const ui::SaveRequest& request) override {
        saveRequests.push_back(request);
        events.push_back(QStringLiteral("save prompt"));
        return NextAnswer(saveAnswers);
    }

    std::optional<ui::OpenAnswer> AskOpenFile(const ui::OpenRequest& request) override {
        openRequests.push_back(request);
        events.push_back(QStringLiteral("open prompt"));
        return NextAnswer(openAnswers);
    }

    // The question whether to save the translation's changes: answered from the script; none left: cancel.
    ui::SaveChanges AskSaveChanges(const QString& title, const QString& text) override {
        events.push_back(QStringLiteral("ask:") + title + QLatin1Char(':') + text);
        if (saveChangesAnswers.empty())
            return ui::SaveChanges::Cancel;
        const ui::SaveChanges answer = saveChangesAnswers.front();
        saveChangesAnswers.pop_front();
        return answer;
    }

    // The system's browser: the URL recorded; it shows it unless told otherwise.
    bool OpenUrl(const QUrl& url) override {
        openedUrls.push_back(url);
        events.push_back(QStringLiteral("open url"));
        return browserOpens;
    }

    // The next scripted answer, taken off the script; none left: cancel. Taken apart, not copied whole: GCC 12 at
    // -O2 takes the copy of an optional QString for a read of an uninitialised one.
    template <typename Answer> static std::optional<Answer> NextAnswer(std::deque<std::optional<Answer>>& answers) {
        std::optional<Answer> answer = std::nullopt;
        if (answers.empty())
            return answer;
        if (const std::optional<Answer>& next = answers.front())
            answer = *next;
        answers.pop_front();
        return answer;
    }

    void Forget() {
        events.clear();
        messages.clear();
        saveRequests.clear();
        openRequests.clear();
        openedUrls.clear();
    }

    QStringList events; // "beep", "title:text", "save prompt", "open prompt", "ask:title:text"
    std::vector<Message> messages;
    std::vector<ui::SaveRequest> saveRequests;
    std::deque<std::optional<ui::SaveAnswer>> saveAnswers;
    std::vector<ui::OpenRequest> openRequests;
    std::deque<std::optional<ui::OpenAnswer>> openAnswers;
    std::deque<ui::SaveChanges> saveChangesAnswers;
    std::vector<QUrl> openedUrls;
    bool browserOpens = true;
};

// Program text (ANSI code page) from UTF-8 source text, and back.
inline std::string Ansi(const char* utf8) {
    return strio::ansi::FromUtf8(utf8);
}
#ifdef VELBROOK_CLI
// Standard output of velbrook-cli run in `folder` with `args`, or a note of its failure: a crash, or an exit status
// above `highestExit` (review exits 1 when it has findings).
inline std::string CliOutput(const QString& folder, const QStringList& args, int highestExit = 0) {
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(VELBROOK_CLI), args);
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() > highestExit)
        return "<velbrook-cli failed: " + cli.readAllStandardError().toStdString() + ">";
    return cli.readAllStandardOutput().toStdString();
}
#endif

inline QString Shown(std::string_view ansi) {
    return QString::fromStdString(strio::ansi::ToUtf8(ansi));
}

using Entries = std::vector<std::pair<std::string, std::string>>; // ID, text; UTF-8

// An STR file's bytes as the writer makes them.
inline std::string StrBytes(const Entries& entries) {
    std::string out;
    strio::AppendStrHeader(out, static_cast<long long>(entries.size()));
    for (const auto& [id, text] : entries)
        strio::AppendStrEntry(out, Ansi(id.c_str()), Ansi(text.c_str()));
    return out;
}

inline QString WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

#ifndef Q_OS_WIN
// A file named by the bytes `name`, which Qt's file functions spell otherwise when they are no UTF-8 (so that
// QTemporaryDir cannot remove it either): removed with this.
class FileNamed {
public:
    explicit FileNamed(std::string name) : name_(std::move(name)) {}
    FileNamed(std::string name, const std::string& bytes) : name_(std::move(name)) {
        std::FILE* file = std::fopen(name_.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            qFatal("cannot write %s", name_.c_str());
    }
    FileNamed(const FileNamed&) = delete;
    FileNamed& operator=(const FileNamed&) = delete;
    ~FileNamed() { std::remove(name_.c_str()); }

    std::string Read() const {
        std::FILE* file = std::fopen(name_.c_str(), "rb");
        if (!file)
            return "<missing>";
        std::string bytes;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
        return bytes;
    }

private:
    std::string name_;
};
#endif

// Runs `write` while the file `path` cannot be written: a read-only file on Windows; elsewhere files may not grow
// past a few bytes, which stops root as well.
inline void WhileUnwritable(const QString& path, const std::function<void()>& write) {
#ifdef Q_OS_WIN
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    write();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#else
    Q_UNUSED(path);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    tiny.rlim_cur = 32;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
#endif
}

// Every field of every row, in display order.
inline std::vector<std::tuple<std::uint32_t, table::RowState, std::string, std::string, std::string>>
Snapshot(const ui::TfmMain& window) {
    std::vector<std::tuple<std::uint32_t, table::RowState, std::string, std::string, std::string>> rows;
    for (const table::Row& r : window.Rows().rows())
        rows.emplace_back(r.Number, r.State, r.Id, r.Text, r.Prev);
    return rows;
}

// Sends a drag and a drop of `urls` to `target`, as the platform does when files are dropped on it, and runs
// the handling that the drop queues. Returns whether the drag was accepted.
inline bool DropUrls(QWidget& target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    QCoreApplication::processEvents();
    return true;
}

inline bool DropFiles(QWidget& target, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    return DropUrls(target, urls);
}

// A main window with recorded dialogs and its settings file in a folder of its own.
struct Window {
    Window() : settingsFile(dir.filePath(QStringLiteral("velbrook.ini"))) {
        ui::SortKey = 0;
        window = std::make_unique<ui::TfmMain>(dialogs, settingsFile);
        window->show();
    }
    ~Window() { ui::SortKey = 0; }

    // Writes an STR file of `entries` into the window's folder and drops it on the window.
    void DropStr(const QString& name, const Entries& entries) {
        DropFiles(*window, {WriteFile(dir.filePath(name), StrBytes(entries))});
    }

    // The IDs of the rows in display order, as shown.
    QStringList Ids() const {
        QStringList ids;
        for (const table::Row& row : window->Rows().rows())
            ids.append(Shown(row.Id));
        return ids;
    }

    template <typename T> T* Find(const char* name) const { return window->findChild<T*>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString settingsFile;
    RecordingDialogs dialogs;
    std::unique_ptr<ui::TfmMain> window;
};

} // namespace uitest

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ui {

enum class MessageKind { Confirmation, Warning, Error };

// What the save prompt is asked with. `filterIndex` counts from 0 in `filters`.
struct SaveRequest {
    QString title;
    QStringList filters;
    QString defaultSuffix;
    QString fileName;
    int filterIndex = 0;
    // Whether an existing file chosen is replaced only once the user agrees. The Save command replaces it without
    // a question; the other commands that write files ask, as desktop programs do.
    bool confirmOverwrite = true;
    // A check box shown in the prompt where `option` is not empty, checked at first where `optionChecked`.
    QString option;
    bool optionChecked = false;
};

struct SaveAnswer {
    QString fileName; // full path of the chosen file
    int filterIndex = 0;
    bool optionChecked = false; // how the user left the request's check box, if it had one
};

// What the open prompt is asked with: it lists the files of `folder` (its own choice when empty), with `fileName`,
// where given, chosen already.
struct OpenRequest {
    QString title;
    QStringList filters;
    QString folder;
    int filterIndex = 0;
    QString fileName;
};

// The chosen existing file, full path, and the file type shown.
using OpenAnswer = SaveAnswer;

// The answer to a question whether to save changes before they would be lost.
enum class SaveChanges { Save, Discard, Cancel };

// Everything the window asks of the user or plays to them: modal message boxes with one OK button, the save and
// open prompts and the beep. The window gets one of these; tests give it a recorder with scripted answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void Beep() = 0;
    // Returns when the user has closed the box.
    virtual void ShowMessage(MessageKind kind, const QString& title, const QString& text) = 0;
    // Empty when the user cancelled.
    virtual std::optional<SaveAnswer> AskSaveFile(const SaveRequest& request) = 0;
    // Empty when the user cancelled.
    virtual std::optional<OpenAnswer> AskOpenFile(const OpenRequest& request) = 0;
    // Asks `text` with the answers save, do not save and cancel; closing the box cancels.
    virtual SaveChanges AskSaveChanges(const QString& title, const QString& text) = 0;
    // Asks the system to show `url` (the user's guide) in its browser; false where it could not. Those who never
    // open one (the benchmarks, the screenshot) keep this.
    virtual bool OpenUrl(const QUrl& url) {
        Q_UNUSED(url);
        return false;
    }
};

} // namespace ui

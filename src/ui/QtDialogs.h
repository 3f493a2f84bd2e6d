#pragma once

#include "Dialogs.h"

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace ui {

// The dialogs as Qt shows them: QMessageBox, QFileDialog and the platform's beep.
class QtDialogs final : public Dialogs {
public:
    // Boxes and the prompt are modal to `parent` (may be null until the window exists).
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Beep() override;
    void ShowMessage(MessageKind kind, const QString& title, const QString& text) override;
    std::optional<SaveAnswer> AskSaveFile(const SaveRequest& request) override;
    std::optional<OpenAnswer> AskOpenFile(const OpenRequest& request) override;
    SaveChanges AskSaveChanges(const QString& title, const QString& text) override;
    bool OpenUrl(const QUrl& url) override;

    // The dialogs, built and filled but not shown, so that they can be checked without a user.
    static std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& title, const QString& text,
                                                       QWidget* parent);
    static std::unique_ptr<QFileDialog> MakeSaveDialog(const SaveRequest& request, QWidget* parent);
    static std::unique_ptr<QFileDialog> MakeOpenDialog(const OpenRequest& request, QWidget* parent);
    // The question whether to save changes, with the buttons 保存, 保存しない and キャンセル; and the answer of a
    // button of it (none: cancel).
    static std::unique_ptr<QMessageBox> MakeSaveChangesBox(const QString& title, const QString& text, QWidget* parent);
    static SaveChanges SaveChangesAnswer(const QMessageBox& box);
    // The answer of a save or open dialog that the user has confirmed.
    static SaveAnswer ReadFileAnswer(const QFileDialog& dialog);

private:
    QWidget* parent_;
};

} // namespace ui

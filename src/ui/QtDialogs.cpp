#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace ui {

namespace {

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Confirmation:
        // A box that reports a finished job, as current Windows shows it, rather than the question mark that
        // asks nothing.
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        break;
    }
    return QMessageBox::Critical;
}

// "テキストファイル(*.txt)" gives "txt"; a filter without one plain extension gives `fallback`.
QString SuffixOfFilter(const QString& filter, const QString& fallback) {
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^*?()\\s]+)\\)$"));
    QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : fallback;
}

} // namespace

void QtDialogs::Beep() { QApplication::beep(); }

void QtDialogs::ShowMessage(MessageKind kind, const QString& title, const QString& text) {
    MakeMessageBox(kind, title, text, parent_)->exec();
}

std::optional<SaveAnswer> QtDialogs::AskSaveFile(const SaveRequest& request) {
    std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(request, parent_);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return ReadSaveAnswer(*dialog);
}

std::unique_ptr<QMessageBox> QtDialogs::MakeMessageBox(MessageKind kind, const QString& title, const QString& text,
                                                       QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(IconOf(kind), title, text, QMessageBox::Ok, parent);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText); // file names and messages are shown as they are
    return box;
}

std::unique_ptr<QFileDialog> QtDialogs::MakeSaveDialog(const SaveRequest& request, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // An existing file is replaced without a question.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setNameFilters(request.filters);
    const int index = request.filterIndex >= 0 && request.filterIndex < request.filters.size() ? request.filterIndex : 0;
    if (!request.filters.isEmpty())
        dialog->selectNameFilter(request.filters.at(index));
    // A name typed without an extension gets the one of the chosen file type, and the default one under "*.*",
    // as the Windows dialog does.
    const QString fallback = request.defaultSuffix;
    dialog->setDefaultSuffix(request.filters.isEmpty() ? fallback : SuffixOfFilter(request.filters.at(index), fallback));
    QFileDialog* raw = dialog.get();
    QObject::connect(raw, &QFileDialog::filterSelected, raw,
                     [raw, fallback](const QString& filter) { raw->setDefaultSuffix(SuffixOfFilter(filter, fallback)); });
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

SaveAnswer QtDialogs::ReadSaveAnswer(const QFileDialog& dialog) {
    SaveAnswer answer;
    const QStringList files = dialog.selectedFiles();
    answer.fileName = files.isEmpty() ? QString() : files.first();
    answer.filterIndex = std::max(0, static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
    return answer;
}

} // namespace ui

#include "QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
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

// Selects the file type `index` of `filters`, the first when there is no such entry; gives the one selected.
QString SelectFilter(QFileDialog& dialog, const QStringList& filters, int index) {
    dialog.setNameFilters(filters);
    if (filters.isEmpty())
        return QString();
    const QString& filter = filters.at(index >= 0 && index < filters.size() ? index : 0);
    dialog.selectNameFilter(filter);
    return filter;
}

std::optional<SaveAnswer> Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QtDialogs::ReadFileAnswer(dialog);
}

} // namespace

void QtDialogs::Beep() {
    QApplication::beep();
}

void QtDialogs::ShowMessage(MessageKind kind, const QString& title, const QString& text) {
    MakeMessageBox(kind, title, text, parent_)->exec();
}

std::optional<SaveAnswer> QtDialogs::AskSaveFile(const SaveRequest& request) {
    return Run(*MakeSaveDialog(request, parent_));
}

std::optional<OpenAnswer> QtDialogs::AskOpenFile(const OpenRequest& request) {
    return Run(*MakeOpenDialog(request, parent_));
}

SaveChanges QtDialogs::AskSaveChanges(const QString& title, const QString& text) {
    const std::unique_ptr<QMessageBox> box = MakeSaveChangesBox(title, text, parent_);
    box->exec();
    return SaveChangesAnswer(*box);
}

std::unique_ptr<QMessageBox> QtDialogs::MakeSaveChangesBox(const QString& title, const QString& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    // Captions of our own: Qt's standard buttons would be translated only where its Japanese catalogue is found.
    QPushButton* save = box->addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("Save"));
    box->addButton(QStringLiteral("保存しない(&N)"), QMessageBox::DestructiveRole)
        ->setObjectName(QStringLiteral("Discard"));
    QPushButton* cancel = box->addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    return box;
}

SaveChanges QtDialogs::SaveChangesAnswer(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return SaveChanges::Cancel;
    if (clicked->objectName() == QStringLiteral("Save"))
        return SaveChanges::Save;
    if (clicked->objectName() == QStringLiteral("Discard"))
        return SaveChanges::Discard;
    return SaveChanges::Cancel;
}

bool QtDialogs::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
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
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    const QString filter = SelectFilter(*dialog, request.filters, request.filterIndex);
    // A name typed without an extension gets the one of the chosen file type, and the default one under "*.*",
    // as the Windows dialog does.
    const QString fallback = request.defaultSuffix;
    dialog->setDefaultSuffix(filter.isEmpty() ? fallback : SuffixOfFilter(filter, fallback));
    QFileDialog* raw = dialog.get();
    QObject::connect(raw, &QFileDialog::filterSelected, raw, [raw, fallback](const QString& filter) {
        raw->setDefaultSuffix(SuffixOfFilter(filter, fallback));
    });
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    if (!request.option.isEmpty()) {
        // The platform's own dialogs take no widget of ours: Qt's dialog shows the check box below its fields.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        auto* box = new QCheckBox(request.option, dialog.get());
        box->setObjectName(QStringLiteral("Option"));
        box->setChecked(request.optionChecked);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, -1);
    }
    return dialog;
}

std::unique_ptr<QFileDialog> QtDialogs::MakeOpenDialog(const OpenRequest& request, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    SelectFilter(*dialog, request.filters, request.filterIndex);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

SaveAnswer QtDialogs::ReadFileAnswer(const QFileDialog& dialog) {
    SaveAnswer answer;
    const QStringList files = dialog.selectedFiles();
    answer.fileName = files.isEmpty() ? QString() : files.first();
    answer.filterIndex = std::max(0, static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
    if (const auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("Option")))
        answer.optionChecked = box->isChecked();
    return answer;
}

} // namespace ui

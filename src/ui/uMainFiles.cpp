// The window's file commands besides Save: Open, the files named on the command line, the CSV export and the
// carried translation.
#include "BilingualUnits.h"
#include "Carry.h"
#include "CsvTable.h"
#include "DefaultOriginal.h"
#include "Dialogs.h"
#include "NativeFile.h"
#include "ProgressSteps.h"
#include "ReplacingFile.h"
#include "TableModel.h"
#include "TranslatorLists.h"
#include "uMain.h"

#include <QFileInfo>

namespace ui {

void TfmMain::OpenClick() {
    OpenRequest request;
    request.title = QStringLiteral("結合するファイルの指定");
    request.filters = StrFileTypes();
    request.folder = lastFile_.isEmpty() ? QString() : QFileInfo(lastFile_).absolutePath();
    request.filterIndex = openFilterIndex_;
    const std::optional<OpenAnswer> answer = dialogs_.AskOpenFile(request);
    if (!answer)
        return;
    openFilterIndex_ = answer->filterIndex;
    WMDropFiles({answer->fileName});
}

// Each file on its own, as if the files were dropped one after another: one that fails has had its box, which
// names it among the others, and the next is merged all the same.
void TfmMain::OpenFiles(const QStringList& files) {
    for (const QString& file : files)
        Guard([this, &file] { WMDropFiles({file}); }, ShownPath(file));
}

void TfmMain::CSV1Click() {
    QString offered = csvFileName_;
    if (offered.isEmpty() && !lastFile_.isEmpty()) {
        // The first export offers the name of the last file, beside it, as a CSV file.
        const QFileInfo last(lastFile_);
        offered = last.absolutePath() + QLatin1Char('/') + last.completeBaseName() + QStringLiteral(".csv");
    }
    const std::optional<SaveAnswer> answer = AskCsvSaveFile(QStringLiteral("書き出すファイルの指定"), offered);
    if (!answer)
        return;
    csvFileName_ = answer->fileName;
    lastFile_ = csvFileName_;
    std::size_t written = 0;
    {
        ProgressSteps progress(*PrgBar); // hidden again on leaving, also when the file cannot be written
        // What the list shows, in its order; the table's other rows stay out of the file.
        const table::CsvRows shown = model_->ShowsAll() ? table::CsvRows() : table::CsvRows(model_->Shown());
        written =
            table::SaveCsvFile(PathBytes(csvFileName_), rows_, shown, &progress, csvEncoding_, strio::NoReader::Fail);
        dialogs_.Beep();
    }
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"),
                         QStringLiteral("書込：") + QString::number(written));
}

void TfmMain::SaveTodo(const translation::CarriedTranslation& carried, const strio::PackedStrList& original,
                       exchange::TodoKind kind, const QString& fileName) {
    if (kind != exchange::TodoKind::Csv)
        if (const std::optional<translation::ExportRefusal> refusal = translation::CheckBilingualExport(carried)) {
            std::vector<std::string> merged;
            for (const QString& file : mergedFiles_)
                merged.push_back(PathBytes(file));
            const translation::ExportRefusalPlace place =
                translation::PlaceOf(*refusal, PathBytes(translationFileName_), merged);
            dialogs_.ShowMessage(MessageKind::Error, title_,
                                 QStringLiteral("%1:%2: %3")
                                     .arg(QFileInfo(ShownPath(PathFromBytes(place.File))).fileName())
                                     .arg(place.Line)
                                     .arg(QString::fromStdString(place.Message)));
            return;
        }
    strio::ReplacingFile file(PathBytes(fileName), strio::NoReader::Fail);
    const auto write = [&file](std::string_view bytes) { file.Write(bytes); };
    const exchange::BilingualHeader header{
        mergedFiles_.isEmpty() ? std::string() : strio::native::ShownFileName(PathBytes(mergedFiles_.back())), {}};
    if (kind == exchange::TodoKind::Po)
        translation::WriteBilingualPo(carried, original, header, write);
    else if (kind == exchange::TodoKind::Xliff)
        translation::WriteBilingualXliff(carried, original, header, write);
    else
        translation::WriteTodoList(carried, original, table::EncodedCsv(csvEncoding_, write));
    file.Commit();
}

QString TfmMain::AskStrFile(const QString& title, const QString& fileName, const QString& folder) {
    OpenRequest open;
    open.title = title;
    open.filters = StrFileTypes();
    open.fileName = fileName;
    const QString& near = fileName.isEmpty() ? folder : fileName;
    open.folder = near.isEmpty() ? QString() : QFileInfo(near).absolutePath();
    const std::optional<OpenAnswer> answer = dialogs_.AskOpenFile(open);
    if (!answer)
        return QString();
    if (!IsStrFile(answer->fileName)) {
        NotStrFile(PathBytes(answer->fileName));
        return QString();
    }
    return answer->fileName;
}

void TfmMain::CarryClick() {
    // The carried translation opens afterwards, in place of the one open now.
    if (!MayLeaveTranslation())
        return;
    const QString translation = AskStrFile(QStringLiteral("前の版の翻訳ファイルの指定"), QString(),
                                           translationFileName_.isEmpty() ? lastFile_ : translationFileName_);
    if (translation.isEmpty())
        return;
    translationFileName_ = translation;
    // The translation was most likely made from the version merged before the newest one; the user confirms it.
    const std::optional<std::size_t> before = translation::DefaultOriginal(mergedFingerprints_);
    const QString offered = before ? mergedFiles_.at(static_cast<qsizetype>(*before)) : QString();
    const QString original = AskStrFile(QStringLiteral("翻訳の原文ファイルの指定"), offered, translation);
    if (original.isEmpty())
        return;
    // Off at first; the choice is offered again for the rest of the run.
    if (!AskStrSaveFile(QStringLiteral("引き継いだ翻訳の保存"), carriedFileName_, carriedFilterIndex_, true,
                        QStringLiteral("完全一致の候補を訳文に入れる"), &putExactSuggestions_))
        return;
    // Read only now, so that a cancelled prompt costs no reading; the old translation may be the file chosen to
    // write, which is replaced only once the new one is complete.
    strio::PackedStrList oldTranslation;
    strio::LoadCheckedStrFile(PathBytes(translation), oldTranslation);
    strio::PackedStrList originalEntries;
    strio::LoadCheckedStrFile(PathBytes(original), originalEntries);
    std::optional<translation::CarriedTranslation> carried;
    {
        ProgressSteps progress(*PrgBar); // hidden again on leaving, also when the file cannot be written
        carried = translation::CarryTranslation(rows_, originalEntries, oldTranslation, &progress);
        translation::AddSuggestions(*carried, originalEntries, putExactSuggestions_);
        strio::SaveStrFile(
            PathBytes(carriedFileName_), carried->Entries.size(),
            [&carried](std::size_t i) { return carried->Entry(i); }, strio::NoReader::Fail);
        dialogs_.Beep();
    }
    const translation::CarryCounts counts = carried->Counts;
    // The to-do list beside it, for a translator who never opens a terminal to fill in a spreadsheet, or the whole
    // translation for a translation editor.
    if (!carried->Todo.empty()) {
        const QFileInfo carriedFile(carriedFileName_);
        const QString beside =
            carriedFile.absolutePath() + QLatin1Char('/') + carriedFile.completeBaseName() + QStringLiteral("_todo");
        exchange::TodoKind kind = exchange::TodoKind::Csv;
        if (const std::optional<SaveAnswer> answer = AskTodoSaveFile(beside, kind))
            SaveTodo(*carried, originalEntries, kind, answer->fileName);
    }
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"), CarrySummary(counts));
    // The carried translation opens beside the table, as a translation of the newest version, to edit.
    if (!mergedFiles_.isEmpty()) {
        strio::PackedStrList newest;
        strio::LoadCheckedStrFile(PathBytes(mergedFiles_.back()), newest);
        // As written, not read back: the file may be a pipe, or gone already.
        strio::PackedStrList written;
        written.reserve(carried->Entries.size());
        for (std::size_t i = 0; i < carried->Entries.size(); ++i) {
            const strio::StrEntryView entry = carried->Entry(i);
            written.push_back(entry.Id, entry.Text);
        }
        translationFileName_ = carriedFileName_;
        ShowTranslation(carriedFileName_, std::move(newest), std::move(written));
    }
}

} // namespace ui

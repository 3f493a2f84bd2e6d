// The translator's commands after a carry: the review of a translation against the table's new original, the filled
// to-do list brought back into a translation, and the CSV save prompt that they share with the CSV export.
#include "CsvReader.h"
#include "Dialogs.h"
#include "Fill.h"
#include "FindingsList.h"
#include "LocaleKey.h"
#include "NativePath.h"
#include "StrDiagnostics.h"
#include "TableModel.h"
#include "TranslatorCsv.h"
#include "uMain.h"

#include <QFileInfo>
#include <QTableView>

namespace ui {

namespace {

const QString kShiftJisCsv = QStringLiteral("CSVファイル（Shift_JIS）(*.csv)");
const QString kUtf8Csv = QStringLiteral("CSVファイル（UTF-8）(*.csv)");
// The bilingual files hold every entry of the carried translation, not only those to translate: the names say so.
const QString kPoFile = QStringLiteral("POファイル・全項目（gettext）(*.po)");
const QString kXliffFile = QStringLiteral("XLIFFファイル・全項目（XLIFF 1.2）(*.xlf *.xliff)");

} // namespace

std::optional<SaveAnswer> TfmMain::AskCsvSaveFile(const QString& title, const QString& fileName) {
    exchange::TodoKind kind = exchange::TodoKind::Csv;
    return AskSaveFileOfKind(title, fileName, false, kind);
}

std::optional<SaveAnswer> TfmMain::AskTodoSaveFile(const QString& beside, exchange::TodoKind& kind) {
    kind = todoKind_;
    const QString suffix = kind == exchange::TodoKind::Po      ? QStringLiteral(".po")
                           : kind == exchange::TodoKind::Xliff ? QStringLiteral(".xlf")
                                                               : QStringLiteral(".csv");
    std::optional<SaveAnswer> answer =
        AskSaveFileOfKind(QStringLiteral("未翻訳一覧の保存"), beside + suffix, true, kind);
    if (answer)
        todoKind_ = kind;
    return answer;
}

std::optional<SaveAnswer> TfmMain::AskSaveFileOfKind(const QString& title, const QString& fileName, bool bilingual,
                                                     exchange::TodoKind& kind) {
    SaveRequest request;
    request.title = title;
    request.filters = csvEncoding_ == table::CsvEncoding::Utf8 ? QStringList{kUtf8Csv, kShiftJisCsv}
                                                               : QStringList{kShiftJisCsv, kUtf8Csv};
    if (bilingual)
        request.filters.append({kPoFile, kXliffFile});
    request.filters.append(QStringLiteral("全てのファイル(*.*)"));
    request.defaultSuffix = kind == exchange::TodoKind::Po      ? QStringLiteral("po")
                            : kind == exchange::TodoKind::Xliff ? QStringLiteral("xlf")
                                                                : QStringLiteral("csv");
    request.fileName = fileName;
    request.filterIndex = kind == exchange::TodoKind::Po      ? 2
                          : kind == exchange::TodoKind::Xliff ? 3
                          : csvAllFiles_                      ? static_cast<int>(request.filters.size()) - 1
                                                              : 0;
    request.confirmOverwrite = true;
    const std::optional<SaveAnswer> answer = dialogs_.AskSaveFile(request);
    if (!answer)
        return std::nullopt;
    const QString chosen = request.filters.value(answer->filterIndex);
    kind = chosen == kPoFile      ? exchange::TodoKind::Po
           : chosen == kXliffFile ? exchange::TodoKind::Xliff
                                  : exchange::TodoKind::Csv;
    if (kind != exchange::TodoKind::Csv)
        return answer;
    csvAllFiles_ = chosen != kShiftJisCsv && chosen != kUtf8Csv;
    if (!csvAllFiles_)
        csvEncoding_ = chosen == kUtf8Csv ? table::CsvEncoding::Utf8 : table::CsvEncoding::ShiftJis;
    return answer;
}

void TfmMain::ReviewClick() {
    const QString offered = carriedFileName_.isEmpty() ? translationFileName_ : carriedFileName_;
    const QString translation = AskStrFile(QStringLiteral("確認する翻訳ファイルの指定"), offered, lastFile_);
    if (translation.isEmpty())
        return;
    const std::string path = PathBytes(translation);
    strio::StrList entries;
    std::vector<long long> lines;
    strio::LoadCheckedStrFile(path, entries, lines);
    // The table's new original: the rows with a state, their current texts, in the order of the file merged last;
    // the rows' numbers stand in for the lines of a file.
    strio::StrList original;
    std::vector<long long> numbers;
    for (std::uint32_t pos : rows_.LastFileOrder()) {
        const table::Row& row = rows_.at(pos);
        original.push_back({std::string(row.Id), std::string(row.Text)});
        numbers.push_back(row.Number);
    }
    std::vector<translation::ReviewFinding> findings =
        translation::ReviewTranslation(original, numbers, entries, lines, translation::TokenRules());
    const std::size_t count = findings.size();
    ShowFindings(translation, std::move(findings));
    dialogs_.Beep();
    QString text = QStringLiteral("注意 %1 件").arg(count);
    // Read as Shift_JIS all the same, as a merge reads it, and said as a merge says it.
    if (strio::IsSavedAsUtf8(path))
        text += QLatin1Char('\n') + ShownPath(translation) + QStringLiteral(": ") + FromUtf8(strio::kSavedAsUtf8);
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"), text);
    if (count > 0)
        BtnFindingsClick();
}

void TfmMain::FillClick() {
    OpenRequest open;
    open.title = QStringLiteral("取り込む未翻訳一覧の指定");
    open.filters = {QStringLiteral("未翻訳一覧(*.csv *.po *.xlf *.xliff)"), QStringLiteral("CSVファイル(*.csv)"),
                    QStringLiteral("POファイル(*.po)"), QStringLiteral("XLIFFファイル(*.xlf *.xliff)"),
                    QStringLiteral("全てのファイル(*.*)")};
    const QString& near = carriedFileName_.isEmpty() ? lastFile_ : carriedFileName_;
    open.folder = near.isEmpty() ? QString() : QFileInfo(near).absolutePath();
    const std::optional<OpenAnswer> todoAnswer = dialogs_.AskOpenFile(open);
    if (!todoAnswer)
        return;
    const QString todoFile = todoAnswer->fileName;
    const QString translation =
        AskStrFile(QStringLiteral("訳文を取り込む翻訳ファイルの指定"), carriedFileName_, todoFile);
    if (translation.isEmpty())
        return;
    // Read before the save prompt: a list that cannot be taken is refused before anything is asked or written.
    const std::string todo = exchange::ReadCsvFile(PathBytes(todoFile));
    const exchange::TodoKind kind = exchange::DetectTodoKind(todo);
    // Every kind of list goes back through the new original, which the user confirms as for the carry (the last
    // file merged is offered): a text then lands in the entry it was made for, even where an ID holds several.
    const QString offered = mergedFiles_.isEmpty() ? QString() : mergedFiles_.back();
    const QString originalFile = AskStrFile(QStringLiteral("翻訳の原文ファイルの指定"), offered, translation);
    if (originalFile.isEmpty())
        return;
    strio::StrList original;
    strio::LoadCheckedStrFile(PathBytes(originalFile), original);
    strio::StrList entries;
    strio::LoadCheckedStrFile(PathBytes(translation), entries);
    translation::FilledTranslation filled =
        translation::FillTranslation(exchange::ReadReturned(todo, kind), &original, entries, false);
    if (filled.Refusal) {
        dialogs_.ShowMessage(MessageKind::Error, title_,
                             QStringLiteral("%1:%2: %3")
                                 .arg(QFileInfo(todoFile).fileName())
                                 .arg(filled.Refusal->Line)
                                 .arg(QString::fromStdString(filled.Refusal->Message)));
        return;
    }
    if (filledFileName_.isEmpty())
        filledFileName_ = translation;
    if (!AskStrSaveFile(QStringLiteral("訳文を取り込んだ翻訳の保存"), filledFileName_, carriedFilterIndex_, true))
        return;
    strio::SaveStrFile(
        PathBytes(filledFileName_), filled.TextOf.size(), [&filled](std::size_t i) { return filled.Entry(i); },
        strio::NoReader::Fail);
    dialogs_.Beep();
    QString counts = QString::fromStdString(translation::FillText(filled));
    if (const std::string note = translation::UnconfirmedNote(filled); !note.empty())
        counts += QLatin1Char('\n') + QString::fromStdString(note);
    // The token and space findings of the texts filled in, with the lines of the list.
    ShowFindings(todoFile, std::move(filled.Findings));
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"), counts);
}

void TfmMain::SelectFindingRow(const QByteArray& id, long long number) {
    const std::string key = table::FoldKey(std::string_view(id.constData(), static_cast<std::size_t>(id.size())));
    int found = -1;
    for (std::size_t pos = 0; pos < rows_.size() && found < 0; ++pos) {
        const table::Row& row = rows_.at(pos);
        if (number > 0 ? row.Number == static_cast<std::uint64_t>(number) : table::FoldKey(row.Id) == key)
            found = static_cast<int>(pos);
    }
    const int listRow = found < 0 ? -1 : model_->ListRow(found);
    if (listRow < 0) {
        dialogs_.Beep(); // no such row, or the filter hides it
        return;
    }
    const QModelIndex target = model_->index(listRow, 0);
    LstView->setCurrentIndex(target);
    LstView->scrollTo(target);
}

} // namespace ui

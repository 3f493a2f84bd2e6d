// The translation open beside the table: opened, carried onto each version merged, edited in place, checked and
// saved. Every rule is the open translation's (translation::OpenTranslation); this file only shows it and passes
// the user's keys on to it.
#include "DefaultOriginal.h"
#include "Dialogs.h"
#include "FindingsList.h"
#include "NativePath.h"
#include "ProgressSteps.h"
#include "RowSelection.h"
#include "TableModel.h"
#include "uMain.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <utility>

#include <algorithm>

namespace ui {

QString CarrySummary(const translation::CarryCounts& counts) {
    QString text = FromUtf8(translation::CarryText(counts));
    if (const std::string warning = translation::CarryWarning(counts); !warning.empty())
        text += QLatin1Char('\n') + FromUtf8(warning);
    return text;
}

bool TfmMain::Editing() const {
    // An editor that is closed is hidden at once, and deleted later.
    for (const QWidget* editor : LstView->findChildren<const QWidget*>(QStringLiteral("EdtTranslation")))
        if (editor->isVisible())
            return true;
    return false;
}

void TfmMain::OpenTranslationClick() {
    if (!MayLeaveTranslation())
        return;
    const QString translationFile = AskStrFile(QStringLiteral("開く翻訳ファイルの指定"), QString(),
                                               translationFileName_.isEmpty() ? lastFile_ : translationFileName_);
    if (translationFile.isEmpty())
        return;
    OpenTranslationFiles(translationFile, QString());
}

void TfmMain::OpenTranslationFiles(const QString& translationFile, const QString& originalFile) {
    if (!IsStrFile(translationFile)) {
        NotStrFile(PathBytes(translationFile));
        return;
    }
    QString original = originalFile;
    if (original.isEmpty()) {
        // Offered as the carry offers it: the version merged before the newest; where only one version is merged,
        // the newest itself (a translation of that version, to edit).
        const std::optional<std::size_t> before = translation::DefaultOriginal(mergedFingerprints_);
        const QString offered = before                   ? mergedFiles_.at(static_cast<qsizetype>(*before))
                                : mergedFiles_.isEmpty() ? QString()
                                                         : mergedFiles_.back();
        original = AskStrFile(QStringLiteral("翻訳の原文ファイルの指定"), offered, translationFile);
        if (original.isEmpty())
            return;
    } else if (!IsStrFile(original)) {
        NotStrFile(PathBytes(original));
        return;
    }
    translationFileName_ = translationFile;
    strio::PackedStrList translationEntries;
    strio::LoadCheckedStrFile(PathBytes(translationFile), translationEntries);
    strio::PackedStrList originalEntries;
    strio::LoadCheckedStrFile(PathBytes(original), originalEntries);
    ShowTranslation(translationFile, std::move(originalEntries), std::move(translationEntries));
    dialogs_.Beep();
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"), CarrySummary(open_->Carried()));
}

void TfmMain::ShowTranslation(const QString& file, strio::PackedStrList original, strio::PackedStrList translation) {
    {
        ProgressSteps progress(*PrgBar);
        ChangeRows([&] {
            DropTranslation();
            open_ = std::make_unique<translation::OpenTranslation>(rows_, std::move(original), std::move(translation),
                                                                   &progress);
            model_->SetTranslation(open_.get());
        });
    }
    // The translation of the newest version itself is saved back to its file; a new version's is a new file.
    translationTarget_ = open_->IsNewVersion() ? QString() : file;
    const QFileInfo info(file);
    translationSaveName_ =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_new.str");
    lastFile_ = file;
    TranslationEdited();
}

void TfmMain::DropTranslation() {
    if (!open_)
        return;
    model_->SetTranslation(nullptr);
    open_.reset();
    noteIsTranslation_ = false;
}

void TfmMain::ArrangeTranslationColumns() {
    const bool shown = open_ != nullptr;
    for (QAction* action : {SaveTr, UndoTr, RedoTr, PasteTr, TakeSug})
        action->setEnabled(shown);
    if (shown == translationColumns_)
        return;
    translationColumns_ = shown;
    BtnSaveTranslation->setVisible(shown);
    LblCounts->setVisible(shown);
    if (shown) {
        // The model keeps the five columns' numbers; the view shows 訳文 and 訳状態 after 現テキスト.
        QHeaderView* columns = LstView->horizontalHeader();
        columns->moveSection(columns->visualIndex(TableModel::kTranslation), TableModel::kCurrentText + 1);
        columns->moveSection(columns->visualIndex(TableModel::kTranslationState), TableModel::kCurrentText + 2);
        for (int c : {TableModel::kTranslation, TableModel::kTranslationState})
            columns->resizeSection(c, ColumnWidth(c));
        // A window narrower than its columns would hide 訳状態 past its edge: it grows to show them all, as far as
        // the screen allows. A maximized one stays as it is.
        const int wanted = width() - LstView->viewport()->width() + columns->length();
        if (!isMaximized() && !isFullScreen() && wanted > width()) {
            const QRect available = screen() ? screen()->availableGeometry() : QRect();
            resize(available.isValid() ? std::min(wanted, available.width()) : wanted, height());
        }
    } else {
        ShowFindingsNote(0);
        ShowNote(QString());
    }
    PlaceControls();
}

bool TfmMain::MayLeaveTranslation() {
    if (!open_ || !open_->Modified())
        return true;
    switch (dialogs_.AskSaveChanges(title_, QStringLiteral("翻訳の変更を保存しますか"))) {
    case SaveChanges::Save:
        return SaveTranslationClick();
    case SaveChanges::Discard:
        return true;
    case SaveChanges::Cancel:
        break;
    }
    return false;
}

bool TfmMain::SaveTranslationClick() {
    if (!open_)
        return false;
    if (Editing())
        LstView->setFocus(Qt::OtherFocusReason); // the edit under way ends first, and is saved with the others
    QString target = translationTarget_;
    if (target.isEmpty()) {
        QString name = translationSaveName_;
        if (!AskStrSaveFile(QStringLiteral("翻訳の保存"), name, translationFilterIndex_, true))
            return false;
        translationSaveName_ = name;
        target = name;
    }
    open_->Save(PathBytes(target));
    translationTarget_ = target;
    lastFile_ = target;
    dialogs_.Beep();
    ShowNote(QStringLiteral("保存しました：") + ShownPath(target));
    return true;
}

bool TfmMain::EditTranslation(std::uint32_t entry, const QString& text) {
    bool taken = false;
    Guard([&] {
        translation::TypedText typed = translation::FromTyped(text.toStdU16String());
        if (typed.Refusal) {
            dialogs_.Beep();
            ShowNote(FromUtf8(*typed.Refusal));
            return;
        }
        open_->Edit(entry, std::move(typed.Bytes));
        TranslationEdited();
        taken = true;
    });
    return taken;
}

void TfmMain::EditTranslationClick() {
    const QModelIndex current = LstView->currentIndex();
    if (!open_ || !current.isValid())
        return;
    const QModelIndex cell = current.siblingAtColumn(TableModel::kTranslation);
    if (model_->EntryAt(cell.row()) == translation::OpenTranslation::kNone) {
        dialogs_.Beep(); // a row the newest file lacks has nothing to translate
        return;
    }
    LstView->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    LstView->scrollTo(cell);
    LstView->edit(cell);
    // The caret after the text, nothing selected: what is typed goes on from a former translation, never replaces
    // it at the first key.
    if (auto* editor = qobject_cast<QLineEdit*>(LstView->indexWidget(cell)))
        editor->end(false);
}

void TfmMain::UndoClick() {
    if (!open_ || Editing())
        return;
    if (open_->Undo().empty()) {
        dialogs_.Beep();
        return;
    }
    TranslationEdited();
}

void TfmMain::RedoClick() {
    if (!open_ || Editing())
        return;
    if (open_->Redo().empty()) {
        dialogs_.Beep();
        return;
    }
    TranslationEdited();
}

std::vector<std::uint32_t> TfmMain::SelectedEntries() const {
    std::vector<std::uint32_t> entries;
    for (const RowRange& range : SelectedRows(*LstView->selectionModel()))
        for (std::size_t row = range.first; row <= range.last; ++row)
            if (const std::uint32_t entry = model_->EntryAt(static_cast<int>(row));
                entry != translation::OpenTranslation::kNone)
                entries.push_back(entry);
    return entries;
}

void TfmMain::PasteClick() {
    if (!open_ || Editing())
        return;
    QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast(); // the line break that ends the last line
    std::vector<std::uint32_t> entries = SelectedEntries();
    if (entries.size() == 1 && lines.size() > 1) {
        // One row chosen: the lines go into it and the rows shown below it, as a spreadsheet fills them.
        for (int row = LstView->currentIndex().row() + 1;
             row < model_->rowCount() && entries.size() < static_cast<std::size_t>(lines.size()); ++row)
            if (const std::uint32_t entry = model_->EntryAt(row); entry != translation::OpenTranslation::kNone)
                entries.push_back(entry);
    }
    if (entries.empty() || lines.isEmpty()) {
        dialogs_.Beep();
        return;
    }
    std::vector<std::pair<std::uint32_t, std::string>> edits;
    for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(lines.size()); ++i) {
        translation::TypedText typed = translation::FromTyped(lines.at(static_cast<qsizetype>(i)).toStdU16String());
        if (typed.Refusal) {
            // Nothing of the paste is taken.
            dialogs_.Beep();
            ShowNote(FromUtf8(*typed.Refusal));
            return;
        }
        edits.emplace_back(entries[i], std::move(typed.Bytes));
    }
    open_->Edit(std::move(edits));
    TranslationEdited();
}

void TfmMain::CopyTranslations() {
    QStringList texts;
    for (const RowRange& range : SelectedRows(*LstView->selectionModel()))
        for (std::size_t row = range.first; row <= range.last; ++row) {
            const std::uint32_t entry = model_->EntryAt(static_cast<int>(row));
            texts.append(entry == translation::OpenTranslation::kNone ? QString() : DecodeText(open_->Text(entry)));
        }
    if (texts.isEmpty())
        return;
    // A line each, ended as the other copy commands end them: pasted back, each lands in its row again.
    QGuiApplication::clipboard()->setText(texts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TfmMain::TakeSuggestionClick() {
    const QModelIndex current = LstView->currentIndex();
    if (!open_ || !current.isValid() || Editing())
        return;
    const std::uint32_t entry = model_->EntryAt(current.row());
    if (entry == translation::OpenTranslation::kNone || !open_->TakeSuggestion(entry)) {
        dialogs_.Beep();
        return;
    }
    TranslationEdited();
}

void TfmMain::TranslationEdited() {
    if (!open_)
        return;
    model_->TranslationChanged();
    LblCounts->setText(FromUtf8(translation::CountsText(open_->Counts())));
    ShowTranslationFindings();
    ShowCurrentNote();
    PlaceControls();
}

void TfmMain::ShowTranslationFindings() {
    const std::size_t count = open_->FindingCount();
    ShowFindingsNote(count);
    noteIsTranslation_ = true;
    // An open list stays true; a closed one is made when it is opened.
    if (count > 0 && FmFindings && FmFindings->isVisible())
        FmFindings->SetFindings(translationTarget_.isEmpty() ? translationFileName_ : translationTarget_,
                                open_->AllFindings());
}

void TfmMain::ShowNote(const QString& text) {
    LblNote->setToolTip(text);
    PlaceControls();
}

void TfmMain::ShowCurrentNote() {
    const QModelIndex current = LstView->currentIndex();
    if (!open_ || !current.isValid()) {
        ShowNote(QString());
        return;
    }
    ShowNote(SuggestionNote(*open_, model_->EntryAt(current.row())));
}

} // namespace ui

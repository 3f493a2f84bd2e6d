#include "uMain.h"

#include "DefaultOriginal.h"

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "ErrorBox.h"
#include "FilterBar.h"
#include "FindingsList.h"
#include "LocaleKey.h"
#include "Merge.h"
#include "NativePath.h"
#include "ProgressSteps.h"
#include "RowSelection.h"
#include "Settings.h"
#include "SortProc.h"
#include "TableModel.h"
#include "ThreadPriority.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <system_error>
#include <utility>

namespace ui {

std::int32_t SortKey = 0;

namespace {

// Local files of a drag; empty when it carries anything else.
QStringList DroppedFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        files.append(PathFromUrl(url));
    }
    return files;
}

// Duplicate IDs are those the merge takes for one: keyed as the merge keys them, letter case ignored.
std::vector<strio::Finding> DiagnoseDroppedFile(const std::string& path, const std::atomic<bool>& stop) {
    return strio::DiagnoseStrFile(path, table::AppendFoldKey, &stop);
}

} // namespace

QStringList StrFileTypes() {
    return {QStringLiteral("STRファイル(*.str)"), QStringLiteral("テキストファイル(*.txt)"),
            QStringLiteral("全てのファイル(*.*)")};
}

TfmMain::TfmMain(Dialogs& dialogs, QString settingsFile, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), settingsFile_(std::move(settingsFile)),
      title_(ApplicationTitle(QCoreApplication::applicationFilePath())), findingsPass_(DiagnoseDroppedFile) {
    BuildForm();
    BindEvents();
    ShowRowCount();
    Guard([this] { FormCreate(); });
    try {
        mergeReadied_ = std::async(std::launch::async, [] {
            try {
                table::ReadyMerge();
            } catch (const std::exception&) {
                // The first merge then does it, and reports what fails.
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: the first merge does it.
    }
}

TfmMain::~TfmMain() {
    DropPendingFindings();
    // An edit under way ends as the list goes, after the rows and the translation: it goes nowhere.
    model_->SetTranslationEditor({});
    model_->SetTranslation(nullptr);
}

void TfmMain::Guard(const std::function<void()>& handler, const QString& fileName) {
    RunGuarded(dialogs_, title_, handler, fileName);
}

void TfmMain::FormCreate() {
    storedSaveFile_ = settings::ReadLastFile(settingsFile_);
    saveFileName_ = PathFromBytes(storedSaveFile_);
    lastFile_ = saveFileName_;
    setAcceptDrops(true);
}

void TfmMain::FormDestroy() {
    setAcceptDrops(false);
    settingsWritten_ = true;
    // A name that no save has replaced goes back as it was read, also where it is spelled otherwise than this
    // program spells names (an older version's ANSI name on Windows).
    const bool replaced = saveFileName_ != PathFromBytes(storedSaveFile_);
    settings::WriteLastFile(settingsFile_, replaced ? PathBytes(saveFileName_) : storedSaveFile_);
}

void TfmMain::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    Guard([&] { mayClose = MayLeaveTranslation(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    if (!settingsWritten_)
        Guard([this] { FormDestroy(); });
    if (FmFindings)
        FmFindings->close();
    event->accept();
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfmMain::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Handled once the drop has ended, so the program the files came from is not kept waiting while the
    // summary box is open.
    QMetaObject::invokeMethod(
        this, [this, files] { Guard([this, &files] { WMDropFiles(files); }); }, Qt::QueuedConnection);
}

void TfmMain::WMDropFiles(const QStringList& files) {
    if (files.size() > 1) {
        dialogs_.Beep();
        dialogs_.ShowMessage(MessageKind::Warning, QStringLiteral("警告"), QStringLiteral("ファイルは１つまで！"));
        return;
    }
    if (files.isEmpty())
        return;
    lastFile_ = files.first();
    const std::string path = PathBytes(files.first());
    strio::PackedStrList list;
    if (!strio::CheckAndLoadStrFile(path, list)) {
        // Merging nothing would wipe every row's state and previous text: the table is left as it is.
        NotStrFile(path);
        return;
    }
    // The open translation is carried onto the file merged: its unsaved edits would be carried, not saved.
    if (!MayLeaveTranslation())
        return;
    // The findings come from a pass of their own over the same file, on a second thread while the merge runs:
    // it never changes what is merged. They are a note beside the merge: a pass that cannot start or finish costs
    // the note, not the merge, and the summary box does not wait for it.
    StartFindingsPass(path, ShownPath(files.first()));
    const std::uint64_t fingerprint = translation::EntriesFingerprint(list);
    try {
        MergeStrings(std::move(list), [this] { ShowFindingsIfDone(); });
        mergedFiles_.append(files.first());
        mergedFingerprints_.push_back(fingerprint);
    } catch (...) {
        ShowFindingsIfDone();
        throw;
    }
}

void TfmMain::StartFindingsPass(const std::string& path, const QString& fileName) {
    DropPendingFindings();
    auto pending = std::make_unique<PendingFindings>();
    pending->drop = ++drops_;
    pending->fileName = fileName;
    try {
        pending->result = std::async(
            std::launch::async, [this, pass = findingsPass_, path, stop = &pending->stop, drop = pending->drop] {
                // Posted however the pass ends; the window waits for this thread before it goes.
                struct Report {
                    TfmMain* window;
                    std::uint64_t drop;
                    ~Report() {
                        QMetaObject::invokeMethod(
                            window, [w = window, d = drop] { w->FindingsPassEnded(d); }, Qt::QueuedConnection);
                    }
                } report{this, drop};
                GiveWayToOtherThreads();
                return pass(path, *stop);
            });
    } catch (const std::system_error&) {
        ShowFindingsNote(0); // no thread for the pass: no note, and the former file's note goes
        return;
    }
    findings_ = std::move(pending);
}

namespace {

std::vector<strio::Finding> TakeFindings(std::future<std::vector<strio::Finding>>& result) {
    try {
        return result.get();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void TfmMain::ShowFindingsIfDone() {
    if (!findings_)
        return;
    if (open_) {
        // The note is the open translation's while there is one.
        DropPendingFindings();
        return;
    }
    if (findings_->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ShowFindingsNote(0); // the former file's note is not this one's
        return;
    }
    const std::unique_ptr<PendingFindings> done = std::move(findings_);
    ShowFindings(done->fileName, TakeFindings(done->result));
}

void TfmMain::FindingsPassEnded(std::uint64_t drop) {
    if (!findings_ || findings_->drop != drop || open_)
        return;
    const std::unique_ptr<PendingFindings> done = std::move(findings_);
    Guard([&] { ShowFindings(done->fileName, TakeFindings(done->result)); });
}

void TfmMain::DropPendingFindings() {
    if (!findings_)
        return;
    findings_->stop.store(true, std::memory_order_relaxed);
    findings_.reset(); // waits for the pass to end
}

void TfmMain::SetFindingsPass(FindingsPass pass) {
    findingsPass_ = [pass = std::move(pass)](const std::string& path, const std::atomic<bool>&) { return pass(path); };
}

bool TfmMain::IsStrFile(const QString& fileName) const {
    return strio::IsStrFile(PathBytes(fileName));
}

void TfmMain::NotStrFile(const std::string& path) {
    QString text = QStringLiteral("STRファイルではありません");
    if (strio::BeginsWithUtf8ByteOrderMark(path))
        text += QLatin1Char('\n') + FromUtf8(strio::kSavedAsUtf8);
    dialogs_.Beep();
    dialogs_.ShowMessage(MessageKind::Warning, QStringLiteral("警告"), text);
}

void TfmMain::MergeStrings(strio::PackedStrList list, const std::function<void()>& beforeSummary) {
    table::MergeCounts counts;
    QString summary;
    {
        ProgressSteps progress(*PrgBar);
        // An open translation is carried onto the version merged, its original being the version it was paired
        // with: taken before the rows change, opened again over what they have become.
        std::optional<translation::OpenTranslation::Version> next;
        if (open_)
            next = open_->ForNextVersion();
        ChangeRows([&] {
            DropTranslation();
            counts = table::MergeStrings(rows_, std::move(list), &progress);
            if (next) {
                open_ = std::make_unique<translation::OpenTranslation>(rows_, std::move(next->Original),
                                                                       std::move(next->Translation), &progress);
                model_->SetTranslation(open_.get());
            }
        });
        ShowSortIndicator(0);
        summary = FromUtf8(table::SummaryText(counts));
        if (open_) {
            // A new version's translation is a new file: its first save asks for the name.
            if (open_->IsNewVersion())
                translationTarget_.clear();
            summary += QLatin1Char('\n') + CarrySummary(open_->Carried());
        }
    }
    if (beforeSummary)
        beforeSummary();
    if (open_)
        TranslationEdited();
    dialogs_.Beep();
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"), summary);
}

void TfmMain::ShowFindingsNote(std::size_t count) {
    if (count == 0) {
        BtnFindings->hide();
        if (FmFindings) {
            FmFindings->close();
            FmFindings->SetFindings(QString(), std::vector<strio::Finding>());
        }
        return;
    }
    if (!FmFindings) {
        FmFindings = new FindingsList(this);
        connect(FmFindings, &FindingsList::FindingChosen, this,
                [this](const QByteArray& id, long long number) { Guard([&] { SelectFindingRow(id, number); }); });
    }
    BtnFindings->setText(QStringLiteral("注意 %1 件").arg(count));
    BtnFindings->show();
    PlaceControls();
}

void TfmMain::ShowFindings(const QString& fileName, std::vector<strio::Finding> findings) {
    noteIsTranslation_ = false;
    ShowFindingsNote(findings.size());
    if (!findings.empty())
        FmFindings->SetFindings(fileName, std::move(findings));
}

void TfmMain::ShowFindings(const QString& fileName, std::vector<translation::ReviewFinding> findings) {
    noteIsTranslation_ = false;
    ShowFindingsNote(findings.size());
    if (!findings.empty())
        FmFindings->SetFindings(fileName, std::move(findings));
}

void TfmMain::BtnFindingsClick() {
    if (!FmFindings)
        return;
    // The open translation's findings as they are now: the list is made only when it is looked at.
    if (open_ && noteIsTranslation_)
        FmFindings->SetFindings(translationTarget_.isEmpty() ? translationFileName_ : translationTarget_,
                                open_->AllFindings());
    FmFindings->show();
    FmFindings->raise();
    FmFindings->activateWindow();
}

void TfmMain::BtnClearClick() {
    if (!MayLeaveTranslation())
        return;
    ChangeRows([this] {
        DropTranslation();
        rows_.Clear();
    });
    mergedFiles_.clear();
    mergedFingerprints_.clear();
    DropPendingFindings();
    ShowFindingsNote(0);
}

void TfmMain::BtnCloseClick() {
    close();
}

void TfmMain::LstViewColumnClick(int column) {
    if (column >= TableModel::kColumns) {
        ShowSortIndicator(SortKey); // the translation's columns follow the rows' order: the heading stays put
        return;
    }
    SortKey = table::ClickedSortKey(SortKey, column);
    SortRows(SortKey);
    ShowSortIndicator(SortKey);
}

void TfmMain::ChangeRows(const std::function<void()>& change) {
    const SelectionByNumber selection(*LstView->selectionModel(), *model_);
    {
        TableModel::Reset reset(*model_);
        // Every row first: should the change fail half-way, the list still shows only rows that exist.
        model_->ShowAll();
        change();
        if (PnlFilter->Filter().IsOn() || PnlFilter->TranslationFilter())
            model_->ShowOnly(FilteredPositions());
    }
    ArrangeTranslationColumns();
    selection.Restore(*LstView->selectionModel(), *model_);
}

void TfmMain::SortRows(std::int32_t key) {
    ChangeRows([this, key] { table::SortRows(rows_, key); });
}

void TfmMain::ShowSortIndicator(std::int32_t key) {
    const int column = key == 0 ? 0 : std::abs(key) - 1;
    LstView->horizontalHeader()->setSortIndicator(column, key < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TfmMain::AskStrSaveFile(const QString& title, QString& fileName, int& filterIndex, bool confirmOverwrite,
                             const QString& option, bool* optionChecked) {
    SaveRequest request;
    request.option = option;
    request.optionChecked = optionChecked && *optionChecked;
    request.title = title;
    request.confirmOverwrite = confirmOverwrite;
    request.filters = StrFileTypes();
    request.defaultSuffix = QStringLiteral("str");
    request.fileName = fileName;
    request.filterIndex = filterIndex;
    const std::optional<SaveAnswer> answer = dialogs_.AskSaveFile(request);
    if (!answer)
        return false;
    fileName = answer->fileName;
    filterIndex = answer->filterIndex;
    if (optionChecked)
        *optionChecked = answer->optionChecked;
    lastFile_ = fileName;
    return true;
}

void TfmMain::BtnSaveClick() {
    if (!AskStrSaveFile(QStringLiteral("保存ファイルの指定"), saveFileName_, saveFilterIndex_, false))
        return;
    {
        ProgressSteps progress(*PrgBar); // hidden again on leaving, also when the file cannot be written
        progress.SetMaximum(static_cast<std::int64_t>(rows_.size()));
        strio::StrList list;
        list.reserve(rows_.size());
        for (const table::Row& row : rows_.rows()) {
            list.push_back({std::string(row.Id), std::string(row.Text)});
            progress.Step(1);
        }
        strio::SaveStrFile(PathBytes(saveFileName_), list, strio::NoReader::Fail);
        dialogs_.Beep();
    }
    dialogs_.ShowMessage(MessageKind::Confirmation, QStringLiteral("確認"),
                         QStringLiteral("書込：") + QString::number(rows_.size()));
}

void TfmMain::SellAllClick() {
    LstView->selectAll();
}

void TfmMain::IDClick() {
    CopySelection(CopyLayout::Ids);
}

void TfmMain::TEXTClick() {
    CopySelection(CopyLayout::Texts);
}

void TfmMain::STR1Click() {
    if (open_ && LstView->currentIndex().column() == TableModel::kTranslation) {
        CopyTranslations();
        return;
    }
    CopySelection(CopyLayout::Str);
}

void TfmMain::CopySelection(CopyLayout layout) {
    // Hidden rows cannot be selected: what is copied is what is shown and selected.
    const std::vector<RowRange> ranges = TableRanges(SelectedRows(*LstView->selectionModel()), *model_);
    if (ranges.empty())
        return;
    // Built whole in memory and handed over once, as Unicode: the clipboards of the platforms take that. The
    // bytes are converted piece by piece as they are made, so a million rows never sit in memory twice.
    QString text;
    text.reserve(static_cast<qsizetype>(ClipboardTextCapacity(rows_, ranges, layout)));
    BuildClipboardText(rows_, ranges, layout, [&text](std::string_view bytes) {
        const std::u16string piece = strio::ansi::ToUtf16(bytes);
        text.append(QStringView(piece.data(), static_cast<qsizetype>(piece.size())));
    });
    QGuiApplication::clipboard()->setText(text);
}

} // namespace ui

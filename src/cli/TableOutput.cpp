/*
 * Sends the program's results to a file, or to standard output for "-", as STR, CSV, PO or XLIFF.
 * The STR writers share WriteStr, which gathers entries in a buffer and passes it on in large
 * blocks; the others give their format's writer a callback that leads straight to Output::Write.
 * Either way Commit comes last, so an exception on the way skips it and the target is not
 * replaced, while bytes already sent to standard output stay sent.
 */
#include "TableOutput.h"

#include "BilingualUnits.h"
#include "CsvTable.h"
#include "EInOutError.h"
#include "ReplacingFile.h"
#include "TranslatorLists.h"
#include "uTarvStrIo.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace cli {

namespace {

constexpr std::size_t kChunk = 1 << 20;

// A file that replaces its target only once it is complete, or standard output for "-".
class Output {
public:
    // A null file_ marks standard output from here on: Write and Commit test it, not the path.
    explicit Output(const std::string& path) : path_(path) {
        if (path != "-")
            file_ = std::make_unique<strio::ReplacingFile>(path);
    }

    void Write(std::string_view bytes) {
        if (file_) {
            file_->Write(bytes);
            return;
        }
        // write() may take less than it is offered: if 4 of 10 bytes go out, the next round offers
        // the other 6. A call interrupted by a signal took nothing, so the same bytes are offered
        // again.
        while (!bytes.empty()) {
            ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                strio::ThrowIoErrorFromErrno(errno, path_);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Writes what `buffer` holds once it is large, and all of it when `last`.
    void Flush(std::string& buffer, bool last) {
        if (buffer.size() < kChunk && !last)
            return;
        Write(buffer);
        buffer.clear();
        if (last)
            Commit();
    }

    void Commit() {
        if (file_)
            file_->Commit();
    }

private:
    std::string path_;
    std::unique_ptr<strio::ReplacingFile> file_;
};

// Writes `count` entries in the STR layout, entry(i) giving the ID and text of entry i.
template <typename Entry> void WriteStr(std::size_t count, Entry entry, const std::string& path) {
    Output out(path);
    std::string buffer;
    // The buffer is flushed only after an entry has brought it to kChunk, so it overshoots by up
    // to one entry; the extra 4096 bytes take that without a reallocation unless the entry is
    // longer.
    buffer.reserve(kChunk + 4096);
    // The count precedes the entries, so it must be known beforehand and match what the loop
    // appends.
    strio::AppendStrHeader(buffer, static_cast<long long>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const strio::StrEntryView e = entry(i);
        strio::AppendStrEntry(buffer, e.Id, e.Text);
        out.Flush(buffer, false);
    }
    // With no entries the loop does nothing, and this call still writes the header and commits.
    out.Flush(buffer, true);
}

} // namespace

std::size_t WriteStrTable(const table::ComparisonTable& rows, const std::string& path) {
    WriteStr(
        rows.size(),
        [&rows](std::size_t i) {
            return strio::StrEntryView{rows.at(i).Id, rows.at(i).Text};
        },
        path);
    return rows.size();
}

void WriteCarried(const translation::CarriedTranslation& carried, const std::string& path) {
    WriteStr(
        carried.Entries.size(), [&carried](std::size_t i) { return carried.Entry(i); }, path);
}

void WriteFilled(const translation::FilledTranslation& filled, const std::string& path) {
    WriteStr(
        filled.TextOf.size(), [&filled](std::size_t i) { return filled.Entry(i); }, path);
}

void WriteTodoCsv(const translation::CarriedTranslation& carried, const strio::PackedStrList& original,
                  const std::string& path, table::CsvEncoding encoding) {
    Output out(path);
    translation::WriteTodoList(carried, original,
                               table::EncodedCsv(encoding, [&out](std::string_view bytes) { out.Write(bytes); }));
    out.Commit();
}

void WriteBilingual(const translation::CarriedTranslation& carried, const strio::PackedStrList& original,
                    const exchange::BilingualHeader& header, exchange::TodoKind kind, const std::string& path) {
    Output out(path);
    const auto write = [&out](std::string_view bytes) { out.Write(bytes); };
    // Any kind but Xliff is written as PO, so the caller must rule out Csv.
    if (kind == exchange::TodoKind::Xliff)
        translation::WriteBilingualXliff(carried, original, header, write);
    else
        translation::WriteBilingualPo(carried, original, header, write);
    out.Commit();
}

void WriteReviewCsv(const std::vector<translation::ReviewFinding>& findings, const std::string& path,
                    table::CsvEncoding encoding) {
    Output out(path);
    translation::WriteReviewList(findings,
                                 table::EncodedCsv(encoding, [&out](std::string_view bytes) { out.Write(bytes); }));
    out.Commit();
}

void WriteCsvTable(const table::ComparisonTable& rows, const std::string& path, table::CsvEncoding encoding) {
    Output out(path);
    table::WriteCsv(rows, std::nullopt,
                    table::EncodedCsv(encoding, [&out](std::string_view bytes) { out.Write(bytes); }));
    out.Commit();
}

} // namespace cli

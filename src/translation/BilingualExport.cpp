/*
 * Writes a carried translation as a PO catalogue or as XLIFF 1.2, for editing in translation
 * tools. Both writers pull units from BilingualUnits one after another, append each to a string
 * buffer and let Flush hand the buffer to `write` once it is large enough, so the whole output is
 * never held in this buffer at once. The unit's state becomes the fuzzy flag in PO, and the state
 * and approved attributes in XLIFF.
 */
#include "BilingualExport.h"

#include "PoFile.h"
#include "XliffFile.h"

#include <utility>

namespace translation {

namespace {

// A threshold, not an exact size: it is tested after a whole unit, so pieces can be larger and
// only the last can be smaller.
constexpr std::size_t kBlock = 1 << 20; // bytes handed to `write` at a time

// Writes the buffer out once it holds a block.
void Flush(std::string& out, const std::function<void(std::string_view)>& write, bool last) {
    // The last call writes whatever is left, but `write` never gets an empty piece. Its view is
    // good only during the call, because the buffer is cleared right after.
    if (out.size() >= kBlock || (last && !out.empty())) {
        write(out);
        out.clear();
    }
}

} // namespace

void WriteBilingualPo(const CarriedTranslation& carried, const strio::PackedStrList& original,
                      const BilingualHeader& header, const std::function<void(std::string_view)>& write) {
    std::string out;
    out.reserve(kBlock + 4096);
    PoUnit po;
    // The single string slot serves the header first and then each unit; the swap in the loop
    // relies on it being there.
    po.Strings.emplace_back();
    // The fields msgfmt --check asks for; those a translation editor fills in are left empty.
    po.Strings[0] = "Project-Id-Version: " + header.OriginalName +
                    "\n"
                    "PO-Revision-Date: \n"
                    "Last-Translator: \n"
                    "Language-Team: \n"
                    "MIME-Version: 1.0\n"
                    "Content-Type: text/plain; charset=UTF-8\n"
                    "Content-Transfer-Encoding: 8bit\n"
                    "Language: " +
                    header.Language + "\nX-Generator: " + GeneratorName() + "\n";
    // The ID is still empty at this point, which is what marks a header entry in PO.
    AppendPoUnit(out, po);

    BilingualUnits units(carried, original);
    BilingualUnit unit;
    while (units.Next(unit)) {
        // Keeps the first comment's string for reuse and drops the suggestion lines of the unit
        // before.
        po.ExtractedComments.resize(1);
        po.ExtractedComments[0] = "状態：";
        po.ExtractedComments[0] += unit.RowState;
        // The suggestion is spelled out only where the entry doesn't show it already: a
        // NeedsReview unit whose target equals the suggestion gets just the match line. This must
        // read unit.Target before the swap below.
        if (unit.Suggested) {
            if (unit.Target != *unit.Suggested || unit.State != UnitState::NeedsReview)
                po.ExtractedComments.push_back("候補：" + *unit.Suggested);
            po.ExtractedComments.push_back("候補の一致：" + unit.Match);
        }
        po.Flags.clear();
        if (unit.State == UnitState::NeedsReview)
            po.Flags.emplace_back("fuzzy");
        // Assigned for every unit, with or without a previous text, so that none is carried over
        // from the unit before.
        po.PreviousId = std::move(unit.Previous);
        po.Context = UnitContext(unit.Id, unit.Occurrence);
        std::swap(po.Id, unit.Source); // the two buffers stay, for the next units
        std::swap(po.Strings[0], unit.Target);
        AppendPoUnit(out, po);
        Flush(out, write, false);
    }
    Flush(out, write, true);
}

namespace {

// Both states that are not finished begin with "needs-", the prefix by which FromXliff in
// BilingualFill.cpp tells them from finished ones.
const char* StateAttribute(UnitState state) {
    switch (state) {
    case UnitState::Translated:
        return "translated";
    case UnitState::NeedsReview:
        return "needs-review-translation";
    case UnitState::NeedsTranslation:
        break;
    }
    return "needs-translation";
}

// `open` and `close` are markup and go out as they are; only `text` passes through AppendXmlText.
void AppendElement(std::string& out, std::string_view open, std::string_view text, std::string_view close) {
    out += open;
    AppendXmlText(out, text);
    out += close;
}

} // namespace

void WriteBilingualXliff(const CarriedTranslation& carried, const strio::PackedStrList& original,
                         const BilingualHeader& header, const std::function<void(std::string_view)>& write) {
    std::string out;
    out.reserve(kBlock + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
           "  <file original=\"";
    AppendXmlAttribute(out, header.OriginalName);
    out += "\" source-language=\"ja\"";
    if (!header.Language.empty()) {
        out += " target-language=\"";
        AppendXmlAttribute(out, header.Language);
        out += '"';
    }
    out += " datatype=\"plaintext\">\n"
           "    <header>\n"
           "      <tool tool-id=\"velbrook\" tool-name=\"velbrook\" tool-version=\"" VELBROOK_VERSION "\"/>\n"
           "    </header>\n"
           "    <body>\n";

    BilingualUnits units(carried, original);
    BilingualUnit unit;
    // The trans-unit id is a running number because several units can share one ID; the ID itself
    // goes into resname.
    for (std::size_t number = 1; units.Next(unit); ++number) {
        out += "      <trans-unit id=\"";
        out += std::to_string(number);
        out += "\" resname=\"";
        AppendXmlAttribute(out, unit.Id);
        // approved: what translation tools read as done (Translate Toolkit takes a unit without it as fuzzy).
        out += unit.State == UnitState::Translated ? "\" approved=\"yes\" xml:space=\"preserve\">\n"
                                                   : "\" xml:space=\"preserve\">\n";
        AppendElement(out, "        <source>", unit.Source, "</source>\n");
        out += "        <target state=\"";
        out += StateAttribute(unit.State);
        // The `open` argument only finishes the target tag begun above. The element is written
        // even for an empty target.
        AppendElement(out, "\">", unit.Target, "</target>\n");
        // Only repeats carry this group; a unit without it is the first occurrence.
        if (unit.Occurrence > 1)
            out += "        <context-group name=\"occurrence\" purpose=\"information\"><context "
                   "context-type=\"x-occurrence\">" +
                   std::to_string(unit.Occurrence) + "</context></context-group>\n";
        out += "        <note from=\"velbrook\">状態：";
        out += unit.RowState;
        if (unit.Suggested) {
            out += " 候補の一致：";
            out += unit.Match;
        }
        out += "</note>\n";
        // XLIFF 1.2 requires a target in alt-trans, so when only the previous source is known an
        // empty target is written.
        if (unit.Previous || unit.PreviousTranslation) {
            out += "        <alt-trans alttranstype=\"previous-version\">\n";
            if (unit.Previous)
                AppendElement(out, "          <source>", *unit.Previous, "</source>\n");
            AppendElement(out, "          <target>", unit.PreviousTranslation.value_or(std::string()), "</target>\n");
            out += "        </alt-trans>\n";
        }
        // Unlike the PO comment, the suggestion is written even when the target already equals it.
        // Its source is left out when SuggestedFor is empty.
        if (unit.Suggested) {
            out +=
                "        <alt-trans match-quality=\"" + std::to_string(unit.MatchPercent) + "\" origin=\"velbrook\">\n";
            if (!unit.SuggestedFor.empty())
                AppendElement(out, "          <source>", unit.SuggestedFor, "</source>\n");
            AppendElement(out, "          <target>", *unit.Suggested, "</target>\n");
            out += "        </alt-trans>\n";
        }
        out += "      </trans-unit>\n";
        Flush(out, write, false);
    }
    out += "    </body>\n"
           "  </file>\n"
           "</xliff>\n";
    Flush(out, write, true);
}

} // namespace translation

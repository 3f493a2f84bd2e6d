#include "BilingualExport.h"

#include "PoFile.h"
#include "XliffFile.h"

#include "InParts.h"

#include <utility>

namespace exchange {

namespace {

// Hands what the buffer holds to `write`.
void Flush(std::string& out, const std::function<void(std::string_view)>& write) {
    if (!out.empty()) {
        write(out);
        out.clear();
    }
}

// Units made into text by one thread at a time (about 1.5 MB of a file), and the most threads that pay: beyond
// that, the writing waits.
constexpr std::size_t kUnitsPerPart = 16384;
constexpr std::size_t kMostParts = 4;

// Makes `units` into text a part at a time, `make(begin, end, text)` making units [begin, end) into `text`: the
// parts of a round side by side on the cores, each round then handed to `write` in the units' order, behind what
// `out` holds.
template <typename Make>
void WriteInRounds(std::size_t units, std::string& out, const std::function<void(std::string_view)>& write,
                   Make&& make) {
    Flush(out, write);
    const std::size_t parts = strio::PartsFor(units, kUnitsPerPart, kMostParts);
    std::vector<std::string> texts(parts);
    const std::size_t round = parts * kUnitsPerPart;
    for (std::size_t first = 0; first < units; first += round) {
        strio::InParts(parts, std::min(round, units - first),
                       [&](std::size_t part, std::size_t begin, std::size_t end) {
                           texts[part].clear();
                           make(first + begin, first + end, texts[part]);
                       });
        for (const std::string& text : texts)
            if (!text.empty())
                write(text);
    }
}

} // namespace

void WriteBilingualPo(const UnitSource& units, const BilingualHeader& header,
                      const std::function<void(std::string_view)>& write) {
    std::string out;
    PoUnit headerUnit;
    headerUnit.Strings.emplace_back();
    // The fields msgfmt --check asks for; those a translation editor fills in are left empty.
    headerUnit.Strings[0] = "Project-Id-Version: " + header.OriginalName +
                            "\n"
                            "PO-Revision-Date: \n"
                            "Last-Translator: \n"
                            "Language-Team: \n"
                            "MIME-Version: 1.0\n"
                            "Content-Type: text/plain; charset=UTF-8\n"
                            "Content-Transfer-Encoding: 8bit\n"
                            "Language: " +
                            header.Language + "\nX-Generator: " + GeneratorName() + "\n";
    AppendPoUnit(out, headerUnit);

    WriteInRounds(units.size(), out, write, [&units](std::size_t begin, std::size_t end, std::string& text) {
        BilingualUnit buffer;
        PoUnit po;
        po.Strings.emplace_back();
        units.Make(begin, end, buffer, [&](BilingualUnit& unit) {
            po.ExtractedComments.resize(1);
            po.ExtractedComments[0] = "状態：";
            po.ExtractedComments[0] += unit.RowState;
            if (unit.Suggested) {
                if (unit.Target != *unit.Suggested || unit.State != UnitState::NeedsReview)
                    po.ExtractedComments.push_back("候補：" + *unit.Suggested);
                po.ExtractedComments.push_back("候補の一致：" + unit.Match);
            }
            po.Flags.clear();
            if (unit.State == UnitState::NeedsReview)
                po.Flags.emplace_back("fuzzy");
            // So that msgfmt --check holds the translation to the original's conversions.
            if (IsCFormat(unit.Source))
                po.Flags.emplace_back("c-format");
            po.PreviousId = std::move(unit.Previous);
            po.Context = UnitContext(unit.Id, unit.Occurrence);
            // As msgmerge --previous writes it: the previous text's context, the unit's own.
            po.PreviousContext.reset();
            if (po.PreviousId)
                po.PreviousContext = po.Context;
            std::swap(po.Id, unit.Source); // the two buffers stay, for the next units
            std::swap(po.Strings[0], unit.Target);
            AppendPoUnit(text, po);
        });
    });
}

namespace {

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

void AppendElement(std::string& out, std::string_view open, std::string_view text, std::string_view close) {
    out += open;
    AppendXmlText(out, text);
    out += close;
}

} // namespace

void WriteBilingualXliff(const UnitSource& units, const BilingualHeader& header,
                         const std::function<void(std::string_view)>& write) {
    std::string frame;
    frame += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
             "  <file original=\"";
    AppendXmlAttribute(frame, header.OriginalName);
    frame += "\" source-language=\"ja\"";
    if (!header.Language.empty()) {
        frame += " target-language=\"";
        AppendXmlAttribute(frame, header.Language);
        frame += '"';
    }
    frame += " datatype=\"plaintext\">\n"
             "    <header>\n"
             "      <tool tool-id=\"velbrook\" tool-name=\"velbrook\" tool-version=\"" VELBROOK_VERSION "\"/>\n"
             "    </header>\n"
             "    <body>\n";

    WriteInRounds(units.size(), frame, write, [&units](std::size_t begin, std::size_t end, std::string& out) {
        BilingualUnit buffer;
        std::size_t number = begin;
        units.Make(begin, end, buffer, [&](BilingualUnit& unit) {
            ++number;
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
            AppendElement(out, "\">", unit.Target, "</target>\n");
            // The group named after its unit: the names of a file's groups must differ.
            if (unit.Occurrence > 1) {
                out += "        <context-group name=\"occurrence-";
                out += std::to_string(number);
                out += "\" purpose=\"information\"><context context-type=\"x-occurrence\">";
                out += std::to_string(unit.Occurrence);
                out += "</context></context-group>\n";
            }
            out += "        <note from=\"velbrook\">状態：";
            out += unit.RowState;
            if (unit.Suggested) {
                out += " 候補の一致：";
                out += unit.Match;
            }
            out += "</note>\n";
            if (unit.Previous || unit.PreviousTranslation) {
                out += "        <alt-trans alttranstype=\"previous-version\">\n";
                if (unit.Previous)
                    AppendElement(out, "          <source>", *unit.Previous, "</source>\n");
                AppendElement(out, "          <target>", unit.PreviousTranslation.value_or(std::string()),
                              "</target>\n");
                out += "        </alt-trans>\n";
            }
            if (unit.Suggested) {
                out += "        <alt-trans match-quality=\"" + std::to_string(unit.MatchPercent) +
                       "\" origin=\"velbrook\">\n";
                if (!unit.SuggestedFor.empty())
                    AppendElement(out, "          <source>", unit.SuggestedFor, "</source>\n");
                AppendElement(out, "          <target>", *unit.Suggested, "</target>\n");
                out += "        </alt-trans>\n";
            }
            out += "      </trans-unit>\n";
        });
    });
    frame += "    </body>\n"
             "  </file>\n"
             "</xliff>\n";
    Flush(frame, write);
}

} // namespace exchange

#include "AnalyzeReport.h"

#include "OutsideText.h"
#include "Silence.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace lirn::analyze
{
namespace
{
// Fixed decimals, never "-0.0": a value that rounds to zero prints as zero.
juce::String fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    const bool zero = std::strspn(text, "-0.") == std::strlen(text);
    return text + (zero && text[0] == '-' ? 1 : 0);
}

// Absent levels show "--.-" for people, the silent value -120 in data.
juce::String level(float db)
{
    return isAbsent(db) ? juce::String("--.-") : fixed(db, 1);
}

juce::String dataLevel(float db)
{
    return isAbsent(db) ? juce::String("-120") : fixed(db, 2);
}

juce::String plr(const FileAnalysis& r, bool forData)
{
    if (isAbsent(r.integratedLufs))
        return forData ? "-120" : "--.-";
    return fixed(r.plrDb, forData ? 2 : 1);
}

bool isAlbum(const ReportRow& row)
{
    return row.albumFiles > 0;
}

// The name as text: every byte that is not UTF-8 as U+FFFD.
juce::String nameText(const ReportRow& row)
{
    return withStrayBytesReplaced(row.file);
}

// The name's bytes in hexadecimal when they are not UTF-8, so any name can be had back; empty
// when the name itself is the text.
juce::String nameBytes(const ReportRow& row)
{
    if (! hasStrayBytes(row.file))
        return {};
    const auto bytes = outsideBytes(row.file);
    return juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()), 0);
}

// A JSON string as RFC 8259 writes it: quotes, backslashes and control characters escaped, the
// rest as UTF-8. (JUCE's writer puts out escapes such as \a that JSON does not have.)
juce::String jsonString(const juce::String& text)
{
    juce::String out = "\"";
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"' || c == '\\')
            out << "\\" << juce::String::charToString(c);
        else if (c < 0x20 || c == 0x7f)
            out << "\\u" << juce::String::toHexString(static_cast<int>(c)).paddedLeft('0', 4);
        else
            out << juce::String::charToString(c);
    }
    return out + "\"";
}

// A spreadsheet runs a field that starts with one of these as a formula.
bool looksLikeAFormula(const juce::String& text)
{
    return text.isNotEmpty() && juce::String("=+-@\t\r'").containsChar(text[0]);
}

// A column of the data formats: its key and its value, empty when the row has none.
struct Column
{
    const char* key;
    juce::String (*value)(const ReportRow&);
};

const Column kColumns[] = {
    { "integrated_lufs", [](const ReportRow& r) { return dataLevel(r.figures->integratedLufs); } },
    { "lra_lu", [](const ReportRow& r) { return fixed(r.figures->lraLu, 2); } },
    { "momentary_max_lufs",
      [](const ReportRow& r) { return dataLevel(r.figures->momentaryMaxLufs); } },
    { "short_term_max_lufs",
      [](const ReportRow& r) { return dataLevel(r.figures->shortTermMaxLufs); } },
    { "true_peak_max_dbtp",
      [](const ReportRow& r) { return dataLevel(r.figures->truePeakMaxDbtp); } },
    { "sample_peak_max_dbfs",
      [](const ReportRow& r) { return dataLevel(r.figures->samplePeakMaxDbfs); } },
    { "plr_db", [](const ReportRow& r) { return plr(*r.figures, true); } },
    { "clips", [](const ReportRow& r) { return juce::String(r.figures->clips); } },
    { "true_peak_overs",
      [](const ReportRow& r) { return juce::String(r.figures->truePeakOvers); } },
    { "duration_s", [](const ReportRow& r) { return fixed(r.figures->durationSeconds, 3); } },
    { "sample_rate", [](const ReportRow& r)
      { return isAlbum(r) ? juce::String() : fixed(r.figures->sampleRate, 0); } },
    { "channels", [](const ReportRow& r)
      { return isAlbum(r) ? juce::String() : juce::String(r.figures->channels); } },
    { "tempo_bpm", [](const ReportRow& r)
      { return r.figures->tempoBpm > 0.0 ? fixed(r.figures->tempoBpm, 1) : juce::String(); } },
};
} // namespace

juce::String textReport(const ReportRow& row)
{
    const auto& r = *row.figures;
    juce::String out;
    const auto line = [&out](const char* label, const juce::String& value, const char* unit)
    {
        char text[256];
        std::snprintf(text, sizeof text, "%-18s %10s%s%s\n", label, value.toRawUTF8(),
                      *unit ? " " : "", unit);
        out << text;
    };
    if (isAlbum(row))
        out << juce::String::formatted("%-18s %d file%s\n", "album", row.albumFiles,
                                       row.albumFiles == 1 ? "" : "s");
    else
        out << juce::String::formatted("%-18s ", "file") << printable(row.file) << "\n";
    line("integrated", level(r.integratedLufs), "LUFS");
    line("loudness range", fixed(r.lraLu, 1), "LU");
    line("momentary max", level(r.momentaryMaxLufs), "LUFS");
    line("short-term max", level(r.shortTermMaxLufs), "LUFS");
    line("true peak max", level(r.truePeakMaxDbtp), "dBTP");
    line("sample peak max", level(r.samplePeakMaxDbfs), "dBFS");
    line("PLR", plr(r, false), "dB");
    line("clips", juce::String(r.clips), "");
    line("true-peak overs", juce::String(r.truePeakOvers), "");
    line("duration", fixed(r.durationSeconds, 2), "s");
    if (! isAlbum(row))
    {
        line("sample rate", fixed(r.sampleRate, 0), "Hz");
        line("channels", juce::String(r.channels), "");
        line("tempo", r.tempoBpm > 0.0 ? fixed(r.tempoBpm, 1) : juce::String("none"),
             r.tempoBpm > 0.0 ? "BPM" : "");
    }
    return out;
}

juce::String jsonReport(const ReportRow& row)
{
    juce::String out = "{\"item\": ";
    const auto bytes = nameBytes(row);
    out << (isAlbum(row) ? "\"album\"" : "\"file\"")
        << ", \"file\": " << (isAlbum(row) ? juce::String("null") : jsonString(nameText(row)))
        << ", \"file_hex\": " << (bytes.isEmpty() ? juce::String("null") : bytes.quoted());
    for (const auto& c : kColumns)
    {
        const auto v = c.value(row);
        out << ", \"" << c.key << "\": " << (v.isEmpty() ? juce::String("null") : v);
    }
    return out + "}\n";
}

juce::String csvHeader()
{
    juce::String out = "item,file,file_hex";
    for (const auto& c : kColumns)
        out << "," << c.key;
    return out + "\r\n";
}

juce::String csvReport(const ReportRow& row)
{
    juce::String out = isAlbum(row) ? juce::String("album,,")
                                    : "file," + csvField(nameText(row)) + "," + nameBytes(row);
    for (const auto& c : kColumns)
        out << "," << c.value(row);
    return out + "\r\n";
}

juce::String csvField(const juce::String& text)
{
    const bool guarded = looksLikeAFormula(text);
    if (! guarded && ! text.containsAnyOf(",\"\r\n"))
        return text;
    return "\"" + juce::String(guarded ? "'" : "") + text.replace("\"", "\"\"") + "\"";
}

} // namespace lirn::analyze

#pragma once

#include "FileAnalysis.h"

#include <juce_core/juce_core.h>

namespace lirn::analyze
{

/** One row of the report: a file's figures, or the album's (`file` empty). `file` is the name as
    given, its bytes kept (see outsideText). */
struct ReportRow
{
    juce::String file;
    const FileAnalysis* figures = nullptr;
    int albumFiles = 0; // the number of files in the album; 0 for a file's row
};

/** The figures for people: one labelled line each, the album's without rate and channels. */
juce::String textReport(const ReportRow& row);

/** One JSON object on one line: "item" ("file" or "album"), "file", "file_hex", then the
    figures; the album's file, sample rate and channels are null. "file" is the name with each
    byte that is not UTF-8 as U+FFFD; "file_hex" is null, or for such a name its bytes in
    hexadecimal. */
juce::String jsonReport(const ReportRow& row);

/** The CSV header line, the JSON keys as columns, and one row in the same order; fields quoted
    as RFC 4180 asks, lines ended by CRLF. */
juce::String csvHeader();
juce::String csvReport(const ReportRow& row);

/** A CSV field as RFC 4180 asks: quoted, with quotes doubled, when it holds a comma, a quote or
    a line break. Text a spreadsheet would run as a formula (starting with =, +, -, @, a tab or
    a carriage return) gets a ' before it and is quoted, and so does text starting with ', so
    taking one leading ' away always gives the text back. */
juce::String csvField(const juce::String& text);

} // namespace lirn::analyze

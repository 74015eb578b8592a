#include "PropertiesFileCheck.h"

#include "OutsideText.h"
#include "RegularFile.h"

#include <cstdio>

namespace lirn
{
namespace
{
// The root and value elements as juce::PropertiesFile writes them.
const char* const kRootTag = "PROPERTIES";
const char* const kValueTag = "VALUE";
const char* const kValueAttribute = "val";
const char* const kDoctype = "<!DOCTYPE";

// Counted on the raw text, so the parser never meets a deeper file. Quotes inside a tag are
// honoured; comments and declarations do not nest, and anything they hold counts against the
// file, which only ever refuses more.
bool nestedTooDeeply(const char* s, size_t n)
{
    int depth = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (s[i] != '<')
            continue;
        const char next = i + 1 < n ? s[i + 1] : '\0';
        if (next == '/')
        {
            depth = juce::jmax(0, depth - 1);
            continue;
        }
        if (next == '!' || next == '?')
            continue;
        char quote = 0;
        size_t end = i + 1;
        for (; end < n; ++end)
        {
            const char c = s[end];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (end >= n)
            return false; // an unterminated tag: the parser refuses the file
        if (s[end - 1] != '/' && ++depth > kPropertiesMaxDepth)
            return true;
        i = end;
    }
    return false;
}

juce::String textProblem(const char* data, size_t size)
{
    // A byte-order mark is allowed, as JUCE's own reader allows it.
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xef &&
        static_cast<unsigned char>(data[1]) == 0xbb && static_cast<unsigned char>(data[2]) == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    if (! isValidUtf8(data, size))
        return "not UTF-8 text";
    const auto text = juce::String::fromUTF8(data, static_cast<int>(size));
    // Not '<' first: JUCE would try its binary formats, whose compressed one can balloon.
    if (! text.trimStart().startsWithChar('<'))
        return "not an XML document";
    if (text.containsIgnoreCase(kDoctype))
        return "has a document type declaration";
    if (nestedTooDeeply(data, size))
        return "nested too deeply";
    // Built from text, the document has no source to resolve anything against.
    juce::XmlDocument document(text);
    const auto root = document.getDocumentElement();
    if (root == nullptr)
        return "not an XML document";
    if (! root->hasTagName(kRootTag))
        return "not a preferences file";
    // Saving parses each value again as a document of its own.
    for (const auto* value : root->getChildWithTagNameIterator(kValueTag))
        if (value->getStringAttribute(kValueAttribute).containsIgnoreCase(kDoctype))
            return "has a document type declaration";
    return {};
}
} // namespace

juce::String propertiesFileProblem(const juce::File& file)
{
    if (! file.exists())
        return {};
    juce::MemoryBlock bytes;
    juce::String error;
    if (! readRegularFile(file, kPropertiesMaxBytes, bytes, error))
        return error;
    return textProblem(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

PropertiesCheck keepAsideIfUnreadable(const juce::File& file)
{
    const auto problem = propertiesFileProblem(file);
    if (problem.isEmpty())
        return { file, {} };
    const auto stamp = juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    const auto aside =
        file.getSiblingFile(file.getFileName() + ".bad-" + stamp).getNonexistentSibling(false);
    const auto why = file.getFileName() + " could not be read (" + problem + ")";
    // A plain rename: JUCE's move falls back to copying, which would read a FIFO and block.
    if (std::rename(file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
        return { file, why + ": kept as " + aside.getFileName() + ", starting on defaults" };
    return { {}, why + ": not moved aside, starting on defaults without saving them" };
}

} // namespace lirn

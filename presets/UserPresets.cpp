#include "UserPresets.h"

#include "GuardedJson.h"
#include "Layouts.h"
#include "OutsideText.h"
#include "Palettes.h"
#include "PresetTable.h"
#include "RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirn
{
namespace
{
const char* const kExtension = ".json";
// Linux file systems take names of 255 bytes: the preset's and its temporary's
// (".NAME.json.XXXXXX") fit with room to spare.
constexpr size_t kMaxStemBytes = 200;

juce::String stemOf(const juce::String& name)
{
    return juce::File::createLegalFileName(name.trim());
}

juce::File dataHome()
{
    // Relative paths are ignored, as the XDG rules ask; so is "~", which JUCE would expand.
    if (const auto dir = environmentText("XDG_DATA_HOME"); dir && dir->startsWithChar('/'))
        return juce::File(*dir);
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile(".local/share");
}

std::vector<int> tilesFrom(const juce::var& value)
{
    std::vector<int> tiles;
    if (const auto* array = value.getArray())
        for (const auto& entry : *array)
        {
            if (tiles.size() == static_cast<size_t>(kMaxTiles))
                break;
            // Any other id shows a flare or, when negative, nothing; a non-number is a flare.
            tiles.push_back(storedInt(entry, -1, 1 << 20, 1));
        }
    return tiles;
}
} // namespace

juce::File userPresetFolder()
{
    const auto folder = dataHome().getChildFile("Quenmoor/LIRN/presets");
    folder.createDirectory();
    return folder;
}

std::vector<PresetFile> listPresetFiles(const juce::File& folder)
{
    std::vector<PresetFile> presets;
    // Read as the system gives the names: JUCE's own listing takes each for UTF-8.
    const auto path = systemPath(folder);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return presets;
    while (const dirent* entry = ::readdir(dir))
    {
        const auto name = outsideText(entry->d_name);
        struct stat info
        {
        };
        if (name.startsWithChar('.') || ! name.endsWith(kExtension) ||
            (::stat((path + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            continue;
        const auto file = folder.getChildFile(name);
        presets.push_back({ file.getFileNameWithoutExtension(), file });
    }
    ::closedir(dir);
    std::sort(presets.begin(), presets.end(),
              [](const PresetFile& a, const PresetFile& b)
              { return a.name.compareIgnoreCase(b.name) < 0; });
    return presets;
}

juce::String presetJson(const PresetLook& look)
{
    auto* object = new juce::DynamicObject();
    const juce::var json(object);
    object->setProperty("layout", look.layout);
    object->setProperty("palette", look.palette);
    juce::Array<juce::var> tiles;
    for (const int id : look.tiles)
        tiles.add(id);
    object->setProperty("tiles", tiles);
    for (size_t i = 0; i < look.settings.size(); ++i)
        // Four decimals: the panel steps by 0.01, and a float's tail would only clutter the file.
        object->setProperty(kCanvasSettings[i].key,
                            std::round(static_cast<double>(look.settings[i]) * 1e4) / 1e4);
    return juce::JSON::toString(json, false).replace("\r\n", "\n") + "\n";
}

PresetLook presetFromJson(const juce::var& object)
{
    PresetLook look;
    look.layout = storedInt(object["layout"], 0, kNumLayouts - 1, 0);
    look.palette = storedInt(object["palette"], 0, kNumPalettes - 1, 0);
    look.tiles = fitTiles(tilesFrom(object["tiles"]), look.layout);
    for (size_t i = 0; i < look.settings.size(); ++i)
    {
        const auto& setting = kCanvasSettings[i];
        look.settings[i] = storedFloat(object[setting.key], setting.minimum, setting.maximum,
                                       setting.presetDefault);
    }
    return look;
}

PresetRead readPresetFile(const juce::File& file)
{
    const auto parsed = readGuardedJsonFile(file);
    if (! parsed.ok())
        return { {}, parsed.error };
    if (parsed.value.getDynamicObject() == nullptr) // arrays count as objects to juce::var
        return { {}, "not a JSON object" };
    return { presetFromJson(parsed.value), {} };
}

juce::String presetNameRefusal(const juce::String& name)
{
    const auto stem = stemOf(name);
    if (stem.isEmpty())
        return "the name has no usable characters";
    // A leading dot hides the file; a leading ~ makes JUCE read the name as a home folder.
    if (stem.startsWithChar('.') || stem.startsWithChar('~'))
        return "a name cannot start with \"" + stem.substring(0, 1) + "\"";
    if (std::strlen(stem.toRawUTF8()) > kMaxStemBytes)
        return "the name is too long";
    return {};
}

juce::File presetFileOf(const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile(stemOf(name) + kExtension);
}

PresetWrite writePresetFile(const juce::File& folder, const juce::String& name,
                            const PresetLook& look)
{
    if (const auto refused = presetNameRefusal(name); refused.isNotEmpty())
        return { {}, refused };
    if (! folder.isDirectory())
        return { {}, "no preset folder" };
    const auto target = presetFileOf(folder, name);
    const auto path = systemPath(target);
    // Hidden and not "*.json", so a temporary left by a crash is never listed as a preset; made
    // exclusively, so two saves at once never share one.
    std::string temporary;
    const int fd = createHiddenBeside(path, temporary);
    if (fd < 0)
        return { {}, "cannot write in the preset folder" };
    const auto text = presetJson(look).toStdString();
    const bool written = writeAll(fd, text.data(), text.size());
    if (::close(fd) != 0 || ! written)
    {
        ::unlink(temporary.c_str());
        return { {}, "cannot write in the preset folder" };
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return { {}, "cannot replace the old preset" };
    }
    return { target, {} };
}

} // namespace lirn

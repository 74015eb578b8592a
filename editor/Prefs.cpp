#include "Prefs.h"

#include "PropertiesFileCheck.h"

namespace
{
juce::PropertiesFile::Options prefsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "prefs";
    options.filenameSuffix = "xml";
#if JUCE_LINUX || JUCE_BSD
    // JUCE puts a folder name straight under home on Linux; keep it in the config folder.
    options.folderName = ".config/Quenmoor/LIRN";
#else
    options.folderName = "Quenmoor/LIRN";
#endif
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 300;
    return options;
}

// The properties file reads its file as it is built: a bad one is moved aside first.
juce::File checkedPrefsFile(juce::String& note)
{
    auto checked = lirn::keepAsideIfUnreadable(prefsOptions().getDefaultFile());
    note = checked.note;
    return checked.file;
}
} // namespace

LirnPrefs::LirnPrefs() : file(checkedPrefsFile(setAsideNote), prefsOptions()) {}

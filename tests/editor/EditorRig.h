#pragma once

#include "Clock.h"
#include "Editor.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace lirn::test
{

/** Sets or clears an environment variable for a scope, restoring the old value after. */
class ScopedEnv
{
public:
    ScopedEnv(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = std::getenv(variable))
            previous = old;
        if (value != nullptr)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    ~ScopedEnv()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

/** A fresh home folder for a scope: a preferences file that no earlier test has written. */
struct FreshHome
{
    ~FreshHome() { folder.deleteRecursively(); }

    // A random name: test programs run side by side must never share a home.
    juce::File folder = juce::File::createTempFile("lirn-home");
    bool made = folder.createDirectory().wasOk();
    ScopedEnv home { "HOME", folder.getFullPathName().toRawUTF8() };
};

/** A processor of the given wrapper type with an editor that is never put on screen. */
struct EditorRig
{
    explicit EditorRig(
        juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3,
        std::function<void(LirnProcessor&)> beforeEditor = {})
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
        processor = std::make_unique<LirnProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        if (beforeEditor)
            beforeEditor(*processor);
        editor = std::make_unique<LirnEditor>(*processor);
    }
    ~EditorRig() { editor.reset(); }

    std::unique_ptr<LirnProcessor> processor;
    std::unique_ptr<LirnEditor> editor;
};

} // namespace lirn::test

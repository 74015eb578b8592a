#include "Editor.h"

#include "CanvasSettings.h"
#include "Contents.h"
#include "DevOverrides.h"

#include <limits>
#include <utility>

LirnEditor::LirnEditor(LirnProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p), canvas(p.analysisSource(), lirn::allContents())
{
    setOpaque(true);
    // Our own style only: other instances' windows and the host's keep theirs. Menus take it
    // from the component they open on.
    setLookAndFeel(&lookAndFeel);

    addAndMakeVisible(overlay);
    const std::pair<BarButton*, std::function<void()>> shown[] = {
        { &prevButton, [this] { stepPreset(-1); } },
        { &nextButton, [this] { stepPreset(+1); } },
        { &presetButton, [this] { showPresetMenu(); } },
        { &layoutButton, [this] { showLayoutMenu(); } },
        { &paletteButton, [this] { showPaletteMenu(); } },
        { &autoButton, [this] { cycleAuto(); } },
        { &filmButton, [this] { showFilmMenu(); } },
        { &hideButton, [this] { showChrome(false); } },
        { &settingsButton, [this] { showSettings(); } },
        { &aboutButton, [this] { showAbout(); } },
    };
    for (const auto& [button, click] : shown)
    {
        addAndMakeVisible(*button);
        button->onClick = click;
    }

    addChildComponent(pauseButton);
    addChildComponent(ejectButton);
    addChildComponent(timeline);
    addChildComponent(sourceButton);
    sourceButton.onClick = [this] { applySource(processor.source.load() == 1 ? 0 : 1, false); };
    addChildComponent(pinButton);
    pinButton.onClick = [this] { setPinned(! pinned, false); };
    addChildComponent(updateButton);
    updateButton.accent = true;
    updateButton.colour = juce::Colour(0xFFB8F2E6);
    updateButton.onClick = [this] { showUpdateMenu(); };

    auto films = processor.copyFilmFiles();
    films.folder = prefs->file.getValue("filmDir", {});
    processor.setFilmFiles(films);
    if (isStandalone())
    {
        int source = prefs->file.getIntValue("source", 0);
        if (const auto env = lirn::environmentText("LIRN_SOURCE"))
            source = env->getIntValue();
        if (source == 1)
            applySource(1, true);
    }
    checkForUpdate(false);

    pauseButton.onClick = [this] { togglePlayback(); };
    ejectButton.onClick = [this] { ejectFile(); };
    setWantsKeyboardFocus(true);
    processor.addChangeListener(this);

    tiles = { 1 };
    readState();
    applyDeveloperOverrides();
    sendTiles();

    auto look = processor.copyFilmLook();
    applyFilmLookEnv(look);
    processor.setFilmLook(look);
    if (processor.offline.active.load())
        startOfflineFilm();
    else
        canvas.film = &filmSession;
    glContext.setRenderer(&canvas);
    // The bar and the panels are ordinary components painted over the GL picture.
    glContext.setComponentPaintingEnabled(true);
    glContext.setContinuousRepainting(true);
    glContext.setSwapInterval(1);
    glContext.attachTo(*this);

    juce::var storedW, storedH;
    {
        const juce::ScopedLock sl(processor.stateLock);
        storedW = processor.state.getProperty("w");
        storedH = processor.state.getProperty("h");
    }
    // Clamped as every stored number is: converting 1e20 to int would be undefined.
    constexpr int kLargest = std::numeric_limits<int>::max();
    int w = lirn::storedInt(storedW, 0, kLargest, 1100);
    int h = lirn::storedInt(storedH, 0, kLargest, 680);
    if (w < 520 || h < 320)
    {
        w = 1100;
        h = 680;
    }
    setResizable(true, true);
    maxSize = displaysMaxSize();
    setResizeLimits(520, 320, maxSize.width, maxSize.height);

    startTimer(50);
    setSize(juce::jmin(w, maxSize.width), juce::jmin(h, maxSize.height));

    // The first editor says why the preferences started on defaults.
    if (prefs->setAsideNote.isNotEmpty())
        setFlash(std::exchange(prefs->setAsideNote, {}), 10.0);
    if (offlineFilm == nullptr)
        startFilmFromEnvironment();
}

LirnEditor::~LirnEditor()
{
    processor.removeChangeListener(this);
    // An open bubble's panel works on the canvas: it goes with the editor.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*>(getChildComponent(i)))
            delete box;
    // The canvas frees its GL objects in the context's closing callback.
    glContext.detach();
    setLookAndFeel(nullptr);
}

void LirnEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    readState();
}

bool LirnEditor::isStandalone() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

double LirnEditor::now()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

LirnEditor::Extent LirnEditor::displaysMaxSize()
{
    Extent size;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        size.width = juce::jmax(size.width, display.userArea.getWidth());
        size.height = juce::jmax(size.height, display.userArea.getHeight());
    }
    if (size.width < 520 || size.height < 320)
        size = { 3840, 2160 };
    return size;
}

juce::DocumentWindow* LirnEditor::documentWindow() const
{
    return dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent());
}

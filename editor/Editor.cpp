#include "Editor.h"

#include "Clock.h"
#include "Contents.h"
#include "OutsideText.h"
#include "StandaloneHooks.h"

#include <functional>
#include <utility>

LirnEditor::LirnEditor(LirnProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p), canvas(p.analysisSource(), lirn::allContents())
{
    setOpaque(true);
    // Our own style only: other instances' windows and the host's keep theirs. Menus take it
    // from the component they open on.
    setLookAndFeel(&lookAndFeel);
    // Under the bar's buttons and the timeline, which the parts have added already.
    addAndMakeVisible(overlay);
    overlay.toBack();
    const std::pair<BarButton*, std::function<void()>> clicks[] = {
        { &bar.prevButton, [this] { presets.stepPreset(-1); } },
        { &bar.nextButton, [this] { presets.stepPreset(+1); } },
        { &bar.presetButton, [this] { presets.showPresetMenu(); } },
        { &bar.layoutButton, [this] { presets.showLayoutMenu(); } },
        { &bar.paletteButton, [this] { presets.showPaletteMenu(); } },
        { &bar.autoButton, [this] { presets.cycleAuto(); } },
        { &bar.filmButton, [this] { films.showMenu(); } },
        { &bar.hideButton, [this] { showChrome(false); } },
        { &bar.settingsButton, [this] { showSettings(); } },
        { &bar.aboutButton, [this] { showAbout(); } },
        { &bar.pauseButton, [this] { transport.togglePlayback(); } },
        { &bar.ejectButton, [this] { transport.ejectFile(); } },
        { &bar.sourceButton,
          [this] { transport.applySource(processor.source.load() == 1 ? 0 : 1, false); } },
        { &bar.pinButton, [this] { window.setPinned(! window.pinned(), false); } },
        { &bar.updateButton, [this] { updates.showMenu(); } },
    };
    for (const auto& [button, click] : clicks)
        button->onClick = click;

    if (processor.isStandalone())
    {
        int source = prefs->file.getIntValue("source", 0);
        if (const auto env = lirn::environmentText("LIRN_SOURCE"))
            source = env->getIntValue();
        if (source == 1)
            transport.applySource(1, true);
    }
    updates.checkForUpdate(false);

    setWantsKeyboardFocus(true);
    processor.addChangeListener(this);

    presets.readState();
    films.readState();
    presets.applyDeveloperOverrides();

    films.shownTiles = [this] { return presets.tiles(); };
    films.attach();
    glContext.setRenderer(&canvas);
    // The bar and the panels are ordinary components painted over the GL picture.
    glContext.setComponentPaintingEnabled(true);
    glContext.setContinuousRepainting(true);
    glContext.setSwapInterval(1);
    glContext.attachTo(*this);

    startTimer(50);
    window.open();

    // The first editor says why the preferences started on defaults.
    if (prefs->setAsideNote.isNotEmpty())
        bar.flash(std::exchange(prefs->setAsideNote, {}), 10.0);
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
    presets.readState();
    films.readState();
}

void LirnEditor::paint(juce::Graphics& g)
{
    bar.paint(g);
}

void LirnEditor::paintOverChildren(juce::Graphics& g)
{
    bar.paintOver(g);
}

void LirnEditor::resized()
{
    overlay.setBounds(getLocalBounds());
    bar.layout();
    transport.update();
    transport.timeline.setBounds(0, Bar::kHeight, getWidth(), Timeline::kHeight);

    canvas.topInset = overlay.canvasTop();
    canvas.chromeHidden = bar.hidden();
    window.resized();
}

void LirnEditor::relayout()
{
    resized();
    repaint();
    overlay.repaint();
}

void LirnEditor::timerCallback()
{
    if (films.tickOffline())
    {
        // Stopped so the line is printed once while the quit request is handled.
        stopTimer();
        return;
    }

    const double t = nowSeconds();
    window.tick();
    if (++tickCount % 40 == 0 && processor.isStandalone() && lirnStandaloneTick != nullptr)
        if (const auto message = lirnStandaloneTick(); message.isNotEmpty())
            bar.flash(message, 7.0);

    bar.expireFlash(t);
    updates.tick();
    films.tick(t);
    presets.tick();
    if (bar.hidden())
        overlay.repaint(); // its hover hints fade
    transport.tick(t);
}

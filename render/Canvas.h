#pragma once

#include "AnalysisSource.h"
#include "Content.h"
#include "ContentRegistry.h"
#include "Features.h"
#include "FilmSink.h"
#include "Gfx.h"
#include "Layouts.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lirn
{

/** Height of the editor's bar, which the tiles start under until the editor says otherwise. */
constexpr int kBarHeight = 34;

/** The OpenGL renderer behind the editor's main area: runs the frame loop (clock, features,
    meter data, queued editor changes, auto-cycle) and draws every tile's content into one scene
    composited with glow and stars. It measures from a borrowed source and makes contents from a
    borrowed registry. Settings are atomics written by the editor; the tile lists, queued clicks
    and published hits are guarded by `lock`. */
class Canvas : public juce::OpenGLRenderer
{
public:
    struct Tile
    {
        int id = -1;
        std::unique_ptr<Content> content;
    };

    struct Action
    {
        int tile = 0;
        int action = 0;
    };

    Canvas(AnalysisSource source, const ContentRegistry& registry);
    ~Canvas() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Queues a click on a tile's hit region; applied on the next frame. Any thread. */
    void click(int tile, int action);

    /** One frame into `target` at a physical size; runs in any current GL context. */
    void renderFrame(double width, double height, double scale, unsigned target);
    /** Meter data for this frame (consumes the session's reset request). */
    void updateMeters(double frameDt);
    /** Applies the editor's pending tile list and queued clicks. */
    void applyPending();
    /** Replaces visuals on every autoBars-th bar tick. */
    void autoCycle();
    /** Draws the tiles and their borders into a scene of width x height. */
    void drawScene(int width, int height, int top, bool film);
    /** Draws the tiles into a scene of width x height and composites it onto target. */
    void renderPass(int width, int height, int top, unsigned target, int outW, int outH, bool film);

    // Settings, written by the editor.
    std::atomic<int> paletteIndex { 0 };
    std::atomic<int> layoutIndex { 9 };
    std::atomic<int> topInset { kBarHeight };
    /** Film pixels at the bottom that the tiles leave to the film's overlay (its strip). */
    std::atomic<int> filmTilesClear { 0 };
    std::atomic<int> targetIndex { 0 };
    std::atomic<float> glow { 1.05f };
    std::atomic<float> speed { 1.0f };
    std::atomic<float> sensitivity { 1.0f };
    std::atomic<float> lineWeight { 1.0f };
    std::atomic<float> stars { 0.85f };
    std::atomic<bool> chromeHidden { false };
    std::atomic<bool> meterResetRequest { false };
    std::atomic<int> autoBars { 0 };
    std::atomic<double> renderScale { 1.0 };
    std::atomic<int> fps { 0 };

    AnalysisSource source;
    const ContentRegistry& registry;
    /** Borrowed from the source's meter session; read and written with its lock held. */
    MeterData& meterData;
    Gfx gfx;
    Features features;
    std::vector<Tile> tiles;

    juce::CriticalSection lock;
    std::vector<int> pendingTiles;
    std::vector<int> currentTiles { 1 };
    bool tilesDirty = true;
    std::vector<Action> pendingActions;
    std::vector<Hit> publishedHits;
    /** Where the film frame shows in the window while filming (physical pixels); empty
        otherwise. The published hits are already mapped through it. */
    juce::Rectangle<int> filmBox;

    std::vector<Hit> hits;
    std::vector<TileRect> tileRects;
    double lastFrameTime = 0.0;
    double clock = 0.0;
    double fpsTime = 0.0;
    int fpsCount = 0;
    double dt = 1.0 / 60.0;
    /** When positive, every frame advances the clock by exactly this: an offline film. */
    double frameStep = 0.0;
    bool ready = false;

    /** Where films go; set by the owner before the context starts, null for none. */
    FilmSink* film = nullptr;
    juce::OpenGLFrameBuffer filmFrameBuffer;
    std::vector<unsigned char> readback;
    /** The frame handed to the film. */
    FilmPlanes filmPlanes;
    int filmWidth = 0, filmHeight = 0;
    double filmStartMs = 0.0, lastPushed = -1.0;
    /** The overlay's pixels that are not transparent (as a texture and as straight RGBA
        bytes), and where they go on the film. */
    unsigned overlayTexture = 0;
    juce::Rectangle<int> overlayBox;
    std::vector<unsigned char> overlayPixels;

    /** Frames rendered since the context was created; seeds the dither. */
    uint32_t frameNumber = 0;
    uint32_t rng = 0;
    int barCount = 0;

    /** Seconds of a monotonic clock; replaceable so a headless driver can step time. */
    std::function<double()> timeSource;

private:
    void destroyContent(Tile& tile, bool releaseGl);
    /** Each tile's content, clipped to its rectangle, with the meter data held. */
    void drawTiles(int height, float weight, const Palette& palette);
    /** Film stop, finish and start requests, once a frame. */
    void serviceFilm(double now);
    /** The film frame laid out for its contents' state alone, for a lead-in. */
    void leadInPass();
    /** The frame at the film size with its overlay, pushed to the film and shown letter-boxed. */
    void filmPass(int W, int H, int top, unsigned target, double now);
    /** The film frame composited by the GPU into the film's framebuffer, read back when due. */
    void gpuFilmFrame(bool due, double elapsed);
    /** The film frame composited on the CPU when due, and into the window's box by the GPU. */
    void softFilmFrame(bool due, double elapsed, unsigned target, int W, int H,
                       juce::Rectangle<int> box);
    /** A texture drawn into a w x h target at r, flipped for framebuffer textures. */
    void drawQuadInto(unsigned target, int w, int h, unsigned texture, juce::Rectangle<int> r,
                      bool flip);
    void releaseFilmFrameBuffer();
    std::vector<Action> takenActions; // reused so applying clicks does not allocate
    std::vector<int> cycleScratch;

    JUCE_DECLARE_NON_COPYABLE(Canvas)
};

} // namespace lirn

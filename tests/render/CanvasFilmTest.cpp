/*
 * Drives the canvas's film path through a fake sink and checks the pixels it pushes. Each frame
 * the canvas takes one start request from the sink and opens it at the requested size. It then
 * composites the tiles under the request's RGBA overlay and pushes luma and chroma planes with a
 * time, while the window shows the film letter-boxed below the bar. The tests check the picture on
 * both the GL and the software path, the push rate, stopping, how clicks map through the letter
 * box, a sink that will not open, and a canvas that cannot draw.
 */
#include "CanvasFixture.h"

#include "Palettes.h"

#include <algorithm>
#include <cmath>

using lirntest::CanvasTest;
using lirntest::kGlHeight;
using lirntest::kGlWidth;
using lirntest::pixelAt;

namespace
{
/** Stands in for the app's recorder: takes one request, keeps the pushed frames' times and the
    first frame's pixels. */
class FakeSink : public lirn::FilmSink
{
public:
    std::optional<lirn::FilmRequest> takeStart() override
    {
        // Moving out of an optional leaves it engaged with a moved-from value, so the reset is
        // what makes a request be taken once.
        auto r = std::move(request);
        request.reset();
        return r;
    }
    // Returns a pending stop and clears it in one step, so each stop request is seen once.
    bool takeStop() override { return std::exchange(stopRequest, false); }
    // Records the size asked for either way; accept decides whether recording begins, and tests
    // clear it to model an open that fails.
    bool open(int w, int h) override
    {
        opened = { w, h };
        isRecording = accept;
        return accept;
    }
    bool recording() const override { return isRecording; }
    void push(const lirn::FilmPlanes& frame, double seconds) override
    {
        // Keeps the planes of the first push only, since times is empty just then; tests clear
        // times and first to catch a new first frame.
        if (times.empty())
            first = frame;
        times.push_back(seconds);
    }
    void stop() override { isRecording = false; }
    void poll() override { polls += 1; }
    void cannotDraw(const juce::String& why) override { reasons.add(why); }

    std::optional<lirn::FilmRequest> request;
    bool stopRequest = false, accept = true, isRecording = false;
    juce::Point<int> opened;
    std::vector<double> times;
    lirn::FilmPlanes first;
    int polls = 0;
    juce::StringArray reasons;
};

// filmPixel indexes the planes with kFilmW, so every request in these tests uses this size.
constexpr int kFilmW = 320, kFilmH = 180;

// The colour of a pushed frame at a point seen from the top, back from limited-range BT.709.
lirntest::Px filmPixel(const lirn::FilmPlanes& frame, int x, int y)
{
    // Chroma is interleaved Cb, Cr at half resolution in both axes, so each 2 x 2 block shares one
    // pair: for (80, 90) the row is 45 and the column 40, giving at = 45 * 320 + 80 = 14480.
    const auto at = static_cast<size_t>(y / 2) * kFilmW + static_cast<size_t>(x / 2) * 2;
    // Limited-range luma puts black at 16 and white at 235, so subtracting 16 and dividing by 219
    // gives 0..1; chroma is centred at 128 over a span of 224.
    const float luma = (frame.luma[static_cast<size_t>(y) * kFilmW + x] - 16) / 219.0f;
    const float cb = (frame.chroma[at] - 128) / 224.0f, cr = (frame.chroma[at + 1] - 128) / 224.0f;
    const float r = luma + 1.5748f * cr, b = luma + 1.8556f * cb;
    // Green is solved from the BT.709 luma weights, Y = 0.2126 R + 0.7152 G + 0.0722 B, once red
    // and blue are known.
    const float g = (luma - 0.2126f * r - 0.0722f * b) / 0.7152f;
    auto level = [](float v)
    { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return { level(r), level(g), level(b) };
}
} // namespace

class CanvasFilmTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        canvas.film = &sink;
        canvas.layoutIndex = 0;
        // The same inset is passed to every letterBox call below, so the expected box matches what
        // the canvas computes.
        canvas.topInset = 34;
        setTiles({ 0 });
    }
    void TearDown() override
    {
        // Cleared before the base teardown detaches the session, so the canvas is left with no
        // pointer to this fixture's sink.
        canvas.film = nullptr;
        CanvasTest::TearDown();
    }
    void frame(double step = 1.0 / 60.0) { session->renderFrame(step); }

    FakeSink sink;
};

TEST_F(CanvasFilmTest, AFilmFrameCarriesTheOverlayAndShowsLetterBoxed)
{
    // The probe floods its tile with white, so every film pixel not covered by the red overlay
    // starts out white.
    log.fillTiles = true;
    // Composited by the GPU, and on the CPU as for a software renderer: the same picture.
    for (const bool software : { false, true })
    {
        SCOPED_TRACE(software ? "software composite" : "GL composite");
        canvas.gfx.softwareRenderer = software;
        lirn::FilmRequest request { kFilmW, kFilmH, {} };
        // Overlay: the left half opaque red, a half-transparent blue strip at the bottom.
        request.overlay.assign(static_cast<size_t>(kFilmW) * kFilmH * 4, 0);
        for (int y = 0; y < kFilmH; ++y)
            for (int x = 0; x < kFilmW; ++x)
            {
                auto* p = &request.overlay[(static_cast<size_t>(y) * kFilmW + x) * 4];
                if (x < kFilmW / 2)
                {
                    p[0] = 255;
                    p[3] = 255;
                }
                else if (y >= kFilmH - 20)
                {
                    p[2] = 255;
                    p[3] = 128;
                }
            }
        // The sink keeps only the planes of its first push, so both are reset for the second pass.
        sink.first = {};
        sink.times.clear();
        sink.request = std::move(request);
        frame();
        frame();
        ASSERT_EQ(sink.opened, juce::Point<int>(kFilmW, kFilmH));
        ASSERT_FALSE(sink.first.luma.empty());

        const auto left = filmPixel(sink.first, kFilmW / 4, kFilmH / 2);
        const auto right = filmPixel(sink.first, 3 * kFilmW / 4, kFilmH / 2);
        const auto strip = filmPixel(sink.first, 3 * kFilmW / 4, kFilmH - 10);
        EXPECT_GT(left.r, 240);
        EXPECT_LT(left.g, 20);
        EXPECT_GT(right.g, 200) << "the tile's white";
        // Blue at alpha 128 over white keeps 255 * (1 - 128 / 255), about 127, of the red.
        EXPECT_NEAR(strip.r, 127, 3) << "half the tile's white under half the blue";
        EXPECT_GT(strip.b, 250);

        // In the window: the film below the bar, width-filling, bars of background above and
        // below.
        const auto box = lirn::letterBox(kFilmW, kFilmH, kGlWidth, kGlHeight, 34);
        // A 320 x 180 film in the 1100 x 680 window under a 34-pixel bar is limited by width: 1100
        // * 180 / 320 rounds down to 618 pixels of height, centred in the 646 pixels below the
        // bar.
        const auto image = session->readFrame();
        EXPECT_GT(pixelAt(image, box.getX() + 20, box.getCentreY()).r, 240);
        EXPECT_GT(pixelAt(image, box.getRight() - 20, box.getCentreY()).g, 200);
        EXPECT_NEAR(pixelAt(image, box.getRight() - 20, box.getBottom() - 15).r, 127, 6);
        const auto bg = lirn::paletteAt(0).bg;
        // Three pixels above the box still lies below the bar, where only the palette's background
        // shows.
        const auto above = pixelAt(image, box.getCentreX(), box.getY() - 3);
        EXPECT_NEAR(above.r, bg.r * 255, 2);
        EXPECT_NEAR(above.b, bg.b * 255, 2);

        // Stopping at the end of each pass lets the next pass's request open a fresh recording.
        sink.stopRequest = true;
        frame();
    }
}

TEST_F(CanvasFilmTest, FramesArePushedAtMostOncePer88PercentOfASixtiethAndStopOnRequest)
{
    sink.request = lirn::FilmRequest { kFilmW, kFilmH, {} };
    // At 1/120 s a frame, one interval of 0.0083 s is shorter than 0.88 / 60, about 0.0147 s, and
    // two intervals are longer, so frames 0, 2, ..., 20 are pushed: eleven in all.
    for (int i = 0; i < 21; ++i)
        frame(1.0 / 120.0);
    // Twenty frames after the start at 120 frames/s: every other one is pushed.
    EXPECT_EQ(sink.times.size(), 11u);
    // Times count from the start of the film, so the first push is at zero.
    EXPECT_DOUBLE_EQ(sink.times.front(), 0.0);
    for (size_t i = 1; i < sink.times.size(); ++i)
        EXPECT_GE(sink.times[i] - sink.times[i - 1], 0.88 / 60.0 - 1e-9);

    sink.stopRequest = true;
    frame();
    EXPECT_FALSE(sink.isRecording);
    const auto pushed = sink.times.size();
    frame();
    EXPECT_EQ(sink.times.size(), pushed);
    // Poll runs on all 23 frames, while recording and after the stop.
    EXPECT_GT(sink.polls, 20);
}

TEST_F(CanvasFilmTest, ClicksAreMappedThroughTheLetterBox)
{
    sink.request = lirn::FilmRequest { kFilmW, kFilmH, {} };
    frame();
    const auto box = lirn::letterBox(kFilmW, kFilmH, kGlWidth, kGlHeight, 34);
    // The window shows film pixels at this scale, 1100 / 320 = 3.4375 for this box.
    const float scale = static_cast<float>(box.getWidth()) / kFilmW;
    {
        const juce::ScopedLock sl(canvas.lock);
        EXPECT_EQ(canvas.filmBox, box);
        ASSERT_EQ(canvas.publishedHits.size(), 1u);
        // The probe's region at its tile's corner (1, 1) of the film, 10 film pixels wide.
        const auto& hit = canvas.publishedHits[0];
        // The probe's hit sits at the inner corner (1, 1) of its tile in film pixels, so in the
        // window it is the box origin plus one scaled pixel.
        EXPECT_NEAR(hit.x, box.getX() + 1 * scale, 0.01f);
        EXPECT_NEAR(hit.y, box.getY() + 1 * scale, 0.01f);
        EXPECT_NEAR(hit.w, 10 * scale, 0.01f);
    }
    sink.stopRequest = true;
    frame();
    const juce::ScopedLock sl(canvas.lock);
    EXPECT_TRUE(canvas.filmBox.isEmpty());
    // With the film stopped, the hit is back in window space: 34 for the bar plus 1 for the inner
    // inset.
    EXPECT_NEAR(canvas.publishedHits.at(0).y, 35.0f, 0.01f);
}

TEST_F(CanvasFilmTest, AFilmThatDoesNotOpenLeavesTheWindowAsItWas)
{
    sink.accept = false;
    sink.request = lirn::FilmRequest { kFilmW, kFilmH, {} };
    frame();
    // Open was asked for at the requested size, but with the refusal nothing is pushed and the
    // window keeps its own layout.
    EXPECT_EQ(sink.opened, juce::Point<int>(kFilmW, kFilmH));
    EXPECT_TRUE(sink.times.empty());
    const juce::ScopedLock sl(canvas.lock);
    EXPECT_TRUE(canvas.filmBox.isEmpty());
}

TEST_F(CanvasFilmTest, ACanvasThatCannotDrawTellsItsFilmWhyEveryFrameAndRecordsNothing)
{
    canvas.ready = false;
    canvas.gfx.buildError = "OpenGL could not build a shader: 0:1(1): error";
    sink.request = lirn::FilmRequest { kFilmW, kFilmH, {} };
    frame();
    frame();
    // The build error is reported once on each frame, not only once.
    EXPECT_EQ(sink.reasons, juce::StringArray(canvas.gfx.buildError, canvas.gfx.buildError));
    // A canvas that cannot draw leaves the start request unclaimed.
    EXPECT_TRUE(sink.request.has_value());
    EXPECT_TRUE(sink.times.empty());
    canvas.ready = true;
}

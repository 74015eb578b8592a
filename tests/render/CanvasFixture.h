#pragma once

#include "Canvas.h"
#include "GlSession.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lirntest
{

/** What the probe contents of one canvas did, by content id. */
struct ProbeLog
{
    std::map<int, int> created, released, destroyed;
    std::vector<std::pair<int, int>> actions; // (content id, action)
    // By tile index; fixed storage so that drawing allocates nothing.
    std::array<std::optional<lirn::Ctx>, lirn::kMaxTiles> lastCtx;

    int tilesDrawn() const
    {
        int n = 0;
        for (const auto& c : lastCtx)
            n += c.has_value() ? 1 : 0;
        return n;
    }
    bool fillTiles = false; // draw a white rect far larger than the tile
};

/** A content that records its life and, when asked, floods its tile and publishes a hit. */
class ProbeContent : public lirn::Content
{
public:
    ProbeContent(int contentId, ProbeLog& l) : id(contentId), log(l) { log.created[id] += 1; }
    ~ProbeContent() override { log.destroyed[id] += 1; }

    void draw(lirn::Ctx& ctx) override
    {
        // Ctx holds a reference, so it is re-constructed, not assigned.
        log.lastCtx[static_cast<size_t>(ctx.tile)].emplace(ctx);
        ctx.hit(ctx.x, ctx.y, 10, 10, 7);
        if (log.fillTiles)
            ctx.gfx.rect(-5000, -5000, 10000, 10000, { 1, 1, 1 }, 1);
    }
    void action(int a, lirn::CanvasControls&) override { log.actions.push_back({ id, a }); }
    void release(lirn::Gfx&) override { log.released[id] += 1; }

    const int id;

private:
    ProbeLog& log;
};

/** The log the probes of the running test write to. */
inline ProbeLog* probeLog = nullptr;

template <int Id> std::unique_ptr<lirn::Content> makeProbe()
{
    return std::make_unique<ProbeContent>(Id, *probeLog);
}

/** Probe rows for ids First.., each made by its own factory; odd ids without a class when asked. */
template <int First, int... I>
std::array<lirn::ContentRow, sizeof...(I)> probeRows(std::integer_sequence<int, I...>,
                                                     bool oddWithoutClass)
{
    return { lirn::ContentRow {
        First + I, "probe",
        oddWithoutClass && (First + I) % 2 != 0 ? nullptr : &makeProbe<First + I> }... };
}

/** A registry shaped like the product's (42 visuals, 14 meters from 100) of probes. */
struct ProbeContents
{
    static constexpr int kVisuals = 42, kMeters = 14;

    explicit ProbeContents(bool oddWithoutClass = false)
        : visuals(probeRows<0>(std::make_integer_sequence<int, kVisuals> {}, oddWithoutClass)),
          meters(probeRows<100>(std::make_integer_sequence<int, kMeters> {}, oddWithoutClass))
    {
    }

    lirn::ContentRegistry registry() const
    {
        return { { visuals.data(), kVisuals }, { meters.data(), kMeters }, 0 };
    }

    std::array<lirn::ContentRow, kVisuals> visuals;
    std::array<lirn::ContentRow, kMeters> meters;
};

/** A canvas with probe contents, attached to the shared headless context. */
class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = glSession();
        ASSERT_NE(session, nullptr);
        probeLog = &log;
        canvas.stars = 0;
        session->now = 1.0; // every test starts at the same time, whatever ran before
        session->attach(canvas);
        ASSERT_TRUE(canvas.ready);
    }
    void TearDown() override
    {
        if (session != nullptr)
            session->detach();
        probeLog = nullptr;
    }

    void setTiles(std::vector<int> ids)
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.pendingTiles = std::move(ids);
        canvas.tilesDirty = true;
    }
    std::vector<int> tileIds() const
    {
        std::vector<int> ids;
        for (const auto& t : canvas.tiles)
            ids.push_back(t.id);
        return ids;
    }
    const lirn::Content* contentOf(size_t tile) const { return canvas.tiles[tile].content.get(); }

    ProbeLog log;
    ProbeContents probes, probesWithGaps { true };
    lirn::ContentRegistry registry = probes.registry();
    std::unique_ptr<lirn::AnalysisSession> analysis = std::make_unique<lirn::AnalysisSession>();
    lirn::Canvas canvas { analysis->source(), registry };
    lirn::HeadlessRenderer* session = nullptr;
};

} // namespace lirntest

#pragma once

#include "Canvas.h"
#include "GlSession.h"
#include "Processor.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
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
    void action(int a) override { log.actions.push_back({ id, a }); }
    void release(lirn::Gfx&) override { log.released[id] += 1; }

    const int id;

private:
    ProbeLog& log;
};

/** A canvas with probe contents, attached to the shared headless context. */
class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = glSession();
        ASSERT_NE(session, nullptr);
        canvas.contentFactory = [this](int id) -> std::unique_ptr<lirn::Content>
        { return std::make_unique<ProbeContent>(id, log); };
        canvas.stars = 0;
        session->now = 1.0; // every test starts at the same time, whatever ran before
        session->attach(canvas);
        ASSERT_TRUE(canvas.ready);
    }
    void TearDown() override
    {
        if (session != nullptr)
            session->detach();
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
    LirnProcessor processor;
    lirn::Canvas canvas { processor };
    lirn::HeadlessRenderer* session = nullptr;
};

} // namespace lirntest

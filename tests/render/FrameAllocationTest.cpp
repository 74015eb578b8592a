/*
 * Checks that once a few warm-up frames have grown the session's lists, rendering one more frame
 * makes no heap allocation.
 */
#include "AllocationCounter.h"
#include "CanvasFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

using lirntest::CanvasTest;

TEST_F(CanvasTest, FramesAllocateNothingOnceTheListsHaveGrown)
{
    setTiles({ 1, 2, 3, 4 });
    log.fillTiles = true;
    canvas.click(0, 3);
    for (int i = 0; i < 3; ++i)
        session->renderFrame();

    const lirntest::CountAllocations allocations;
    session->renderFrame();
    EXPECT_EQ(allocations.count(), 0);
}

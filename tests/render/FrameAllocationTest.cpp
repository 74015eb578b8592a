#include "CanvasFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Counts operator new on the thread that asks, so a frame can be checked for allocations.
namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using lirntest::CanvasTest;

TEST_F(CanvasTest, FramesAllocateNothingOnceTheListsHaveGrown)
{
    setTiles({ 1, 2, 3, 4 });
    log.fillTiles = true;
    canvas.click(0, 3);
    for (int i = 0; i < 3; ++i)
        session->renderFrame();

    counting = true;
    allocations = 0;
    session->renderFrame();
    counting = false;
    EXPECT_EQ(allocations, 0);
}

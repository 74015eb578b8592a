#pragma once

// Counts operator new calls made by the current thread while a scope is open, so that a frame
// can be checked for allocations. Link tests/AllocationCounter.cpp into the test program.
namespace lirntest
{

class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();
    long count() const;
};

} // namespace lirntest

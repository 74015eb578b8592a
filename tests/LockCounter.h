#pragma once

// Counts the mutexes the current thread locks or waits for while a scope is open, so that the
// audio callback can be checked for locks. Link tests/LockCounter.cpp into the test program: it
// stands in front of the C library's pthread_mutex_lock, which std::mutex and JUCE's critical
// sections both call.
namespace lirntest
{

class CountLocks
{
public:
    CountLocks();
    ~CountLocks();
    long count() const;
};

} // namespace lirntest

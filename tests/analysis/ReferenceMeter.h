#pragma once

#include <cstddef>
#include <vector>

#include <ebur128.h>

namespace lirn::test
{

/** libebur128 on stereo buffers: the independent meter our measurements are checked against. */
class ReferenceMeter
{
public:
    ReferenceMeter(double rate, int modes);
    ~ReferenceMeter();
    ReferenceMeter(const ReferenceMeter&) = delete;
    ReferenceMeter& operator=(const ReferenceMeter&) = delete;

    void add(const float* L, const float* R, size_t n);

    double momentary() const;
    double shortTerm() const;
    double integrated() const;
    double loudnessRange() const;
    /** The highest true peak of both channels in dBTP. */
    double truePeakDb() const;

private:
    ebur128_state* state;
    std::vector<float> interleaved;
};

} // namespace lirn::test

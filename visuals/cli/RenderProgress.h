#pragma once

namespace lirn::render
{

/** A progress line on standard error, rewritten in place a few times a second: frames done,
    speed as times real time, time left. Silent when standard error is not a terminal. */
class Progress
{
public:
    Progress(int totalFrames, int fps);
    void show(int framesDone);
    /** Ends the line, when one was shown. */
    void finish();

private:
    int total, fps;
    bool terminal;
    bool shown = false;
    double started, lastShown = 0.0;
};

} // namespace lirn::render

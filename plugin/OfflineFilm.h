#pragma once

#include "AnalysisSource.h"
#include "Canvas.h"
#include "FilmJoin.h"
#include "FilmSink.h"
#include "OfflineJob.h"
#include "VideoRec.h"

#include <algorithm>
#include <vector>

namespace lirn
{

/** An offline job filmed by a canvas, one frame per render callback: the frame number sets the
    clock, each frame's audio goes to the analysis before the frame and to the recorder with it,
    the recorder waits for room instead of dropping, and the job is done once the writer has
    finished the film (its error, if any, set first). Render thread, but for `waitUntilDone`. */
class OfflineFilm : public FilmSink
{
public:
    /** `overlay` as a film request carries it; `kind` is the file's, and `comment` its tag (a
        part's label). */
    OfflineFilm(OfflineJob& job, Analyzer& analyzer, HostReadings& host,
                lirnfilm::VideoRec& recorder, lirnfilm::FilmKind kind,
                std::vector<unsigned char> overlay, std::string comment = {});

    /** Steps the canvas by frame numbers; call before its first frame. */
    void attach(Canvas& canvas);
    /** Every frame has been offered or the film failed; the writer may still be finishing. */
    bool ended() const { return stopping || job.done.load(); }
    /** Frames run so far, the lead-in's among them. */
    int framesDone() const { return std::max(frame, 0); }
    /** Waits until the writer has finished and the job is done. */
    void waitUntilDone();

    bool beginFrame() override;
    bool leadIn() const override { return frame < job.firstFrame; }
    std::optional<FilmRequest> takeStart() override;
    bool takeStop() override { return false; }
    bool open(int width, int height) override;
    bool recording() const override;
    void push(const FilmPlanes& frame, double seconds) override;
    void stop() override {}
    void poll() override;
    /** Ends a job whose film has not opened yet; a canvas only fails as its context starts. */
    void cannotDraw(const juce::String& why) override;

private:
    /** The next n samples of the job into the analysis, kept interleaved for the recorder. */
    void feed(int n);
    void setTransport(double t);
    /** Takes the writer's result once it is there; the job is done with it. */
    void collect();
    void end(const juce::String& error);

    OfflineJob& job;
    Analyzer& analyzer;
    HostReadings& host;
    lirnfilm::VideoRec& recorder;
    lirnfilm::FilmKind kind;
    std::vector<unsigned char> overlay;
    std::string comment;
    bool requested = false, started = false, stopping = false;
    int frame = -1;
    int pending = 0;
    std::vector<float> L, R, interleaved;
};

} // namespace lirn

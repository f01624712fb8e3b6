#pragma once
// What the Windows presentation reports while it runs, and the two things an observer may
// steer: the music clock the main loop reads, and a request to end the loop. The shipping
// vexa.exe runs without one; the unattended harness of the Wine checks (tests/windows) is
// one. Every method has an empty default, so an observer overrides only what it needs.
#include <cstdint>

namespace vexa {

class StartupBuild;

class PresentationObserver {
public:
    virtual ~PresentationObserver() = default;

    // Around the modal setup dialog; `run` is false after Cancel.
    virtual void setupShowing() {}
    virtual void setupFinished(bool /*run*/, std::int32_t /*width*/, std::int32_t /*height*/,
                               std::int32_t /*windowStyle*/) {}
    virtual void deviceCreated(std::uint32_t /*width*/, std::uint32_t /*height*/, std::uint32_t /*renderWidth*/,
                               std::uint32_t /*renderHeight*/) {}
    // True when the observer reported the failure itself, so no message box waits for a user.
    virtual bool deviceFailed(const char* /*error*/) { return false; }
    virtual void buildStarted() {}
    virtual void buildFinished(const StartupBuild& /*objects*/) {}
    virtual void musicStarted(bool /*withSound*/) {}
    // The clock the main loop reads next, given the music's.
    virtual std::uint32_t musicTime(std::uint32_t music) { return music; }
    // After a frame is composed, before it is presented (the back buffer still holds it).
    virtual void frameComposed(const StartupBuild& /*objects*/, std::uint32_t /*t*/) {}
    virtual void framePresented(std::uint32_t /*t*/) {}
    virtual bool quitRequested() const { return false; }
};

}  // namespace vexa

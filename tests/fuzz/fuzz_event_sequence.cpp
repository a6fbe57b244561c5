// Event sequence files: any bytes parse into a sequence, which is then played
// on a channel for a bounded number of passes of a hand-driven clock and
// flushed.  Script lines go to a runner that only counts them; the system
// events (sleeps, notifications) are real.  A nested sequence names a file,
// which is looked for and mostly missing.
#include "core/CxError.h"
#include "core/CxTime.h"
#include "core/CxTimer.h"
#include "events/CSystemEventCreator.h"
#include "events/CxEvent.h"
#include "events/CxEventSequence.h"
#include "events/CxInterpolator.h"
#include "events/CxScriptEvents.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
uint32_t gNow = 1000000;
uint32_t FakeClock() { return gNow; }
int Quiet(int, const char*) { return 0; }
int CountLine(const char*) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;   // lines are independent: longer files add nothing but time
    SetErrorCallback(Quiet);
    SetErrorCount(0);
    QorSetTickSource(FakeClock);
    static CSystemEventCreator system;
    RegisterEventCreator("system", &system);
    SetEventScriptRunner(CountLine);
    {
        CxInterpolator variables;
        variables.SetVariable("ROOMNAME", "House");
        variables.SetVariableNumber("LEVEL", 3);
        std::vector<char> text(data, data + size);
        CxEventSequenceFile sequence;
        sequence.Parse(text.data(), text.size(), &variables, 0);
        uint32_t channel = 0;
        if (CxEvent::CreateChannel(&channel) == 0) {
            sequence.Post(channel);
            for (int pass = 0; pass < 50 && !CxEvent::IsChannelEmpty(channel); ++pass) {
                gNow += 40;
                if (CxTimerManager::Get()) CxTimerManager::Get()->OnMainLoop();
                CxEvent::Pump();
            }
            CxEvent::FlushChannel(channel);
        }
        CxEvent::DestroyAllChannels();
    }
    SetEventScriptRunner(nullptr);
    UnregisterEventCreators("system");
    QorSetTickSource(nullptr);
    return 0;
}

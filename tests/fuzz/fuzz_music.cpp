// Music: the game plays its music as a looping voice, an MP3 decoded a block
// at a time as the mixer asks (or a WAV), so the stream is read to its end,
// rewound and read again.  The first byte picks MP3 or WAV; the rest is the
// file.  The voice loops three times on a mixer without a device, is held
// and resumed, and changes rate on the way, within a bounded number of
// blocks.
#include "media/CxWave.h"
#include "platform/audio/PlatformAudio.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    static PlatMixer* mixer = PlatMixerCreate(22050);
    const uint8_t* body = data + 1;
    auto length = uint32_t(size - 1);
    bool mp3 = (data[0] & 1) == 0;
    uint32_t skip = mp3 ? SkipId3Tag(body, length) : 0;
    PlatVoice* voice = PlatVoiceCreate(mixer);
    if (PlatVoiceLoad(voice, body + skip, length - skip, mp3 ? PLAT_VOICE_MP3 : PLAT_VOICE_WAV)) {
        PlatVoiceSetLoopCount(voice, 3);
        PlatVoiceSetVolume(voice, 100);
        PlatVoiceStart(voice);
        float out[2 * 1024];
        for (int block = 0; block < 96 && PlatVoiceStatus(voice) == PLAT_VOICE_PLAYING; ++block) {
            PlatMixerMix(mixer, out, 1024);
            if (block == 20) PlatVoiceStop(voice);
            if (block == 21) PlatVoiceResume(voice);
            if (block == 40) PlatVoiceSetRate(voice, 44100 + data[0] * 1000);
            PlatVoicePosition(voice);
        }
        PlatMixerDispatch(mixer);
    }
    PlatVoiceRelease(voice);
    return 0;
}

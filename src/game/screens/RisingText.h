// A line of text that floats up from where something happened ("+5
// affection") and vanishes when it arrives.  It lives as a script object;
// its text sprite exists from Make until its path ends or Destroy.  Every
// one still showing is on one process-wide list, so a room that stops can
// take its texts with it.
#pragma once
#include "display/CxAnimation.h"
#include "foundation/CxString.h"

#include <cstdint>
#include <vector>

class CxDisplayObject;
class CxDrawText;

class RisingText : public CxAnimation, public CxAnimationListener {
public:
    static constexpr int32_t kDefaultRise = 50;       // pixels
    static constexpr float kDefaultSpeed = 70.0f;     // pixels a second

    ~RisingText() override;

    // The text at (x, y) under `parent` in the font (-1: the default) and
    // colour (each channel taken modulo 256), rising `rise` pixels (-1: 50)
    // at `speed` pixels a second (-1: 70).  0, or an error code.
    int Make(const char* text, int32_t x, int32_t y, CxDisplayObject* parent, int32_t font, int alpha, int red,
             int green, int blue, int pointSize, int32_t rise = -1, float speed = -1, int anchor = 0);
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    const char* GetText() const { return string_.Text(); }
    CxDrawText* GetTextSprite() const { return text_; }

    void OnAnimationNotify(CxAnimation* animation) override;

    static const std::vector<RisingText*>& Showing();
    // Every text showing anywhere but under `room` goes: the game calls it
    // each frame with the current room, so a text never outlives its room.
    static void DestroyOutside(CxDisplayObject* room);

private:
    CxDrawText* text_ = nullptr;   // owned while showing
    CxString string_;
    bool destroyed_ = false;
};

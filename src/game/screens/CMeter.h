// A bar gauge: a value bar (and, optionally, a mid-value bar) cut to the
// share of the max bar's extent their values are of the max value, with the
// max bar (a frame) in front of both.  Horizontal bars grow to the right,
// vertical ones up.  Values are kept within 0 .. max value (0 .. mid value
// while there is a mid bar); a max value of 0 shows an empty bar.
#pragma once
#include "display/CxDisplayObject.h"
#include "display/CxSprite.h"

#include <cstdint>

class CMeter : public CxDisplayObject {
public:
    int  Destroy() override;

    int  SetValueBar(const char* path);
    int  SetMidValueBar(const char* path);
    int  SetMaxBar(const char* path);
    void SetValue(int32_t value);
    void SetMidValue(int32_t value);
    void SetMaxValue(int32_t value) { maxValue_ = value; }   // shown at the next value
    int32_t GetValue() const { return value_; }
    int32_t GetMidValue() const { return midValue_; }
    int32_t GetMaxValue() const { return maxValue_; }
    bool IsFull() const { return value_ == maxValue_; }
    bool IsEmpty() const { return value_ == 0; }
    void Increment(int32_t by) { SetValue(value_ + by); }
    float GetPercent() const;   // a fraction: 1.0 is full
    void SetVertical(bool vertical) { horizontal_ = !vertical; }
    bool IsVertical() const { return !horizontal_; }

    CxSprite& GetValueBar() { return valueBar_; }
    CxSprite& GetMidValueBar() { return midBar_; }
    CxSprite& GetMaxBar() { return maxBar_; }

private:
    int  LoadBar(CxSprite& bar, const char* path, uint32_t z);
    void Fit(CxSprite& bar, int32_t value);

    bool horizontal_ = true;
    bool hasMidBar_ = false;
    int32_t value_ = 100, midValue_ = 0, maxValue_ = 100;
    CxSprite valueBar_, midBar_, maxBar_;
};

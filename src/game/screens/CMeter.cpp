#include "game/screens/CMeter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t kMaxBarZ = 0xBFFFFFFE;   // a large negative order: the frame lies in front of the bars

float Share(int32_t value, int32_t max) { return max > 0 ? float(value) / float(max) : 0.0f; }
}  // namespace

int CMeter::Destroy()
{
    valueBar_.Kill();
    midBar_.Kill();
    maxBar_.Kill();
    return Erase();
}

int CMeter::LoadBar(CxSprite& bar, const char* path, uint32_t z)
{
    int code = bar.LoadSurface(path, 1);
    if (code != 0) return code;
    bar.SetZOrder(z);
    bar.Link(this);
    return bar.Paint();
}

int CMeter::SetValueBar(const char* path) { return LoadBar(valueBar_, path, 1); }

int CMeter::SetMidValueBar(const char* path)
{
    hasMidBar_ = true;
    return LoadBar(midBar_, path, 2);
}

int CMeter::SetMaxBar(const char* path) { return LoadBar(maxBar_, path, kMaxBarZ); }

// The bar's rectangle cut to the value's share of the max bar's extent.
void CMeter::Fit(CxSprite& bar, int32_t value)
{
    float share = Share(value, maxValue_);
    CxRect rect = bar.GetRect();
    // nothing at all for nothing: an inclusive edge on its start would show a line
    if (horizontal_)
        rect.right = share > 0 ? int32_t(std::trunc(float(rect.left) + share * float(maxBar_.GetExtentWidth())))
                               : rect.left - 1;
    else
        rect.top = share > 0 ? int32_t(std::trunc(float(rect.bottom) - share * float(maxBar_.GetExtentHeight())))
                             : rect.bottom + 1;
    bar.SetRect(rect);
    bar.Paint();
}

void CMeter::SetValue(int32_t value)
{
    if (value == value_) return;
    valueBar_.Erase();
    value_ = std::clamp(value, 0, std::max(0, hasMidBar_ ? midValue_ : maxValue_));
    Fit(valueBar_, value_);
}

void CMeter::SetMidValue(int32_t value)
{
    if (value == midValue_) return;
    midBar_.Erase();
    midValue_ = std::clamp(value, 0, std::max(0, maxValue_));
    Fit(midBar_, midValue_);
}

float CMeter::GetPercent() const { return Share(hasMidBar_ ? midValue_ : value_, maxValue_); }

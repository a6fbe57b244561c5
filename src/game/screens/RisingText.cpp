/*
 * Shows and removes floating text. Make builds an owned CxDrawText, links it under the parent,
 * gives the animation one path from (x, y) straight up by rise, listens to its own animation,
 * plays it and joins the shared list. When the path ends, OnAnimationNotify calls Destroy, which
 * leaves the list, stops the animation and kills and deletes the sprite. DestroyOutside walks each
 * text's parent chain and destroys every text not found under the given room.
 */
#include "game/screens/RisingText.h"

#include "display/CxDrawText.h"
#include "graphics/CxBltEffects.h"
#include "graphics/CxFont.h"

#include <algorithm>

namespace {
std::vector<RisingText*>& List()
{
    // The list is allocated once and never freed, so destructors that run at exit can still reach
    // it.
    static auto* showing = new std::vector<RisingText*>;   // outlives every static that may still hold a text
    return *showing;
}

constexpr uint32_t kRisingFlags = 0x10000062;   // right aligned, centred vertically, a drop shadow
constexpr uint32_t kPathFlags = PATH_POSITION | PATH_TARGET | PATH_ANCHOR | PATH_SPEED;
}  // namespace

RisingText::~RisingText() { Destroy(); }

const std::vector<RisingText*>& RisingText::Showing() { return List(); }

int RisingText::Make(const char* text, int32_t x, int32_t y, CxDisplayObject* parent, int32_t font, int alpha,
                     int red, int green, int blue, int pointSize, int32_t rise, float speed, int anchor)
{
    // Calling Make again first destroys the previous sprite and list entry, so a text appears on
    // the list at most once.
    Destroy();
    destroyed_ = false;
    string_ = text ? text : "";
    CxFont* face = FindFont(font);
    // On an unknown font the call fails before any sprite exists, while string_ already holds the
    // new text.
    if (!face) return ERR_INVALID_ARGUMENT;
    if (rise == -1) rise = kDefaultRise;
    if (speed == -1) speed = kDefaultSpeed;
    text_ = new CxDrawText;
    // The width is the measured string plus 10 pixels, and the height is one line at this point
    // size.
    text_->Create(0, 0, face->MeasureString(string_.Text(), pointSize) + 10, face->LineHeight(pointSize), nullptr, 0);
    text_->SetDefaultDepth(32);
    text_->SetFont(font);
    text_->SetString(string_.Text());
    // Each channel is masked to 8 bits, so red 300 becomes 44. The packing is alpha, red, green,
    // blue from high byte to low.
    text_->SetColor(CxPixel(uint32_t(alpha & 255) << 24 | uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 |
                            uint32_t(blue & 255)));
    text_->SetShadowColor(0xFF000000u);
    // A see-through ground blended by alpha: the letters float over whatever
    // lies below as the text moves, on the 3D screen's interface too.
    text_->SetBkColor(0);
    text_->SetEffects(BLT_EFFECT_ALPHA);
    text_->SetTextFlags(kRisingFlags);
    text_->SetPointSize(pointSize);
    text_->SetZOrder(0);
    if (parent) text_->Link(parent);
    text_->Paint(x, y, anchor);

    CxAnimationPath path;
    path.flags = kPathFlags;
    path.x = x, path.y = y;
    // Only y changes. Starting at y 200 with rise 50, the target is y 150.
    path.targetX = x, path.targetY = y - rise;
    path.anchor = anchor;
    path.speed = speed;
    // The old paths are cleared so that exactly one path plays.
    RemoveAllPaths();
    AddPathsToTail(&path, 1);
    SetSprite(text_);
    SetListener(this);
    Play(0);
    // The text joins the list only after it has started playing.
    List().push_back(this);
    return 0;
}

void RisingText::OnAnimationNotify(CxAnimation*) { Destroy(); }   // arrived: gone

void RisingText::Destroy()
{
    auto& list = List();
    // The erase-remove runs before the early return, so even a text without a sprite leaves the
    // list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!text_) return;
    // The animation is stopped and detached from the sprite before the sprite is killed and
    // deleted.
    Stop();
    SetSprite(nullptr);
    text_->Kill();
    delete text_;
    text_ = nullptr;
    destroyed_ = true;
}

void RisingText::DestroyOutside(CxDisplayObject* room)
{
    if (!room || List().empty()) return;
    // Works on a copy because Destroy edits the shared list during the loop.
    std::vector<RisingText*> showing = List();
    for (RisingText* text : showing) {
        // A text is kept only if the room appears somewhere in its sprite's parent chain; for
        // example, a text under a panel inside the room stays. A text with no sprite or no parent
        // is destroyed.
        CxDisplayObject* up = text->text_ ? text->text_->GetParent() : nullptr;
        while (up && up != room) up = up->GetParent();
        if (!up) text->Destroy();
    }
}

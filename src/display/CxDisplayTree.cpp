/*
 * Holds the process-wide display state in one function-local TreeState: the root, the active and
 * previously active objects, a capture object with a stack of earlier captures, the slots watched
 * for dying objects, and one dirty-rectangle list per display buffer. InvalidateRect adds each
 * rectangle, clipped to the root, to every buffer's list. PaintDirtyRects paints and empties only
 * the current list and then moves on to the next buffer, so each buffer repaints all the areas
 * changed since it was last shown. Mouse input goes to the capture object, or to what it contains
 * under the point, and otherwise to the root's hit test; keys go to the active object.
 */
#include "display/CxDisplayTree.h"

namespace {
// When the stack is full, SetCapture still takes the new capture but loses the one it replaces, so
// a later release falls back to an older entry.
constexpr int kCaptureStackSize = 32;
constexpr int kMaxBuffers = 3;
constexpr int kMaxWatched = 32;

struct TreeState {
    CxDisplayObject* root = nullptr;
    CxDisplayObject* active = nullptr;
    CxDisplayObject* previousActive = nullptr;
    CxDisplayObject* capture = nullptr;
    CxDisplayObject* captureStack[kCaptureStackSize] = {};
    int captureDepth = 0;
    CxDisplayObject** watched[kMaxWatched] = {};
    CxLinkedList<CxRect> dirty[kMaxBuffers];
    int current = 0;
    int buffers = 1;
    // (-1, -1) means no fixed logical size, so InitDisplayTree uses the screen size.
    CxSize logicalSize{-1, -1};
    bool headless = false;
};

TreeState& Tree()
{
    static TreeState state;
    return state;
}

CxRect RootRect()
{
    CxDisplayObject* root = Tree().root;
    return root ? root->GetRect() : CxRect{};
}

// Keeps the list free of overlapping rectangles by merging. With (0,0)-(10,10) and (30,0)-(40,10)
// listed, adding (8,0)-(32,10) meets the first and grows to (0,0)-(32,10); after the restart it
// meets the second and ends as the single rectangle (0,0)-(40,10).
void AddDirty(CxLinkedList<CxRect>& list, CxRect r)
{
    for (auto* node = list.GetHead(); node;) {
        if (RectsIntersect(node->value, r)) {
            r = UnionRects(r, node->value);
            list.RemoveAt(node);
            node = list.GetHead();   // the grown rectangle may now meet earlier ones
        } else {
            node = node->next;
        }
    }
    list.AddTail(r);
}

// The capture object, or what is hit inside it, as the mouse target.
CxDisplayObject* Target(CxPoint point) { return HitTestRoot(point); }
}  // namespace

// ------------------------------------------------------------- set-up
void InitDisplayTree(CxSize screenSize)
{
    TreeState& t = Tree();
    t.headless = false;   // a real screen takes the tree over
    // An existing root is kept along with its children; only its size is reset, and the whole of
    // it is invalidated.
    if (!t.root) t.root = new CxDisplayObject;
    CxSize size = (t.logicalSize.width != -1 && t.logicalSize.height != -1) ? t.logicalSize : screenSize;
    t.root->SetSizeValue(size);
    t.root->Paint(0, 0, ANCHOR_TOP_LEFT);
    InvalidateRect(t.root->GetRect());
}

void SetDisplayBufferCount(CxSize screenSize, int count)
{
    // Clamped to 1..3, so 0 gives 1 and 5 gives 3. current is then wrapped: when buffers drop from
    // 3 to 2, a current of 2 becomes 0.
    Tree().buffers = count < 1 ? 1 : count > kMaxBuffers ? kMaxBuffers : count;
    Tree().current %= Tree().buffers;
    InitDisplayTree(screenSize);
}

void InitHeadlessDisplayTree(CxSize size)
{
    InitDisplayTree(size);
    // Set after InitDisplayTree, because that call clears the flag.
    Tree().headless = true;
}

bool IsHeadlessDisplayTree() { return Tree().headless && Tree().root; }

void ShutdownDisplayTree()
{
    delete Tree().root;
    Tree().root = nullptr;
    for (auto& list : Tree().dirty) list.RemoveAll();
}

void SetFixedLogicalSize(CxSize size) { Tree().logicalSize = size; }
CxDisplayObject* GetRootObject() { return Tree().root; }
CxDisplayObject* GetActiveObject() { return Tree().active; }
CxDisplayObject* GetPreviousActiveObject() { return Tree().previousActive; }
CxDisplayObject* GetCaptureObject() { return Tree().capture; }
int DisplayBufferCount() { return Tree().buffers; }
const CxLinkedList<CxRect>& CurrentDirtyRects() { return Tree().dirty[Tree().current]; }

// ------------------------------------------------------------- dirty rectangles
void InvalidateRect(const CxRect& screenRect)
{
    // Clipped to the root, or kept whole when there is no root; an empty result adds nothing.
    // Every buffer gets the rectangle, since each buffer shows a different earlier frame.
    CxRect r = Tree().root ? IntersectRects(screenRect, RootRect()) : screenRect;
    if (r.IsEmpty()) return;
    for (int i = 0; i < Tree().buffers; ++i) AddDirty(Tree().dirty[i], r);
}

void PaintDirtyRects(CxRenderTarget* target, CxLinkedList<CxRect>* painted)
{
    TreeState& t = Tree();
    CxLinkedList<CxRect>& list = t.dirty[t.current];
    if (painted) {
        painted->RemoveAll();
        for (auto* node = list.GetHead(); node; node = node->next) painted->AddTail(node->value);
    }
    if (!list.IsEmpty() && target) {
        for (auto* node = list.GetHead(); node; node = node->next) {
            // With no root, or a root that is not visible, nothing is painted, yet the list is
            // still emptied below.
            if (!t.root || !t.root->IsVisible()) continue;
            CxRect area = IntersectRects(node->value, RootRect());
            t.root->OnPaint(target, &area);
        }
        list.RemoveAll();
    }
    // Advances on every call, even when nothing was painted, so with two buffers current goes 0,
    // 1, 0 in step with the frames shown.
    t.current = (t.current + 1) % t.buffers;
}

// ------------------------------------------------------------- activity and capture
namespace displaytree {
void SetActive(CxDisplayObject* object)
{
    TreeState& t = Tree();
    // If CanDeactivate refuses, active and previousActive stay as they were; previousActive
    // changes only when the switch happens.
    if (t.active == object) return;
    if (t.active) {
        if (!t.active->CanDeactivate(object)) return;
        t.active->OnDeactivate();
    }
    t.previousActive = t.active;
    t.active = object;
    if (object) object->OnActivate();
}

void SetCapture(CxDisplayObject* object)
{
    TreeState& t = Tree();
    if (t.capture == object) return;
    // The previous capture is pushed even when it is null, so a release can return to having no
    // capture.
    if (t.captureDepth < kCaptureStackSize) t.captureStack[t.captureDepth++] = t.capture;
    t.capture = object;
}

void ReleaseCapture(CxDisplayObject* object)
{
    TreeState& t = Tree();
    // Only the current holder can release; a call from any other object does nothing.
    if (t.capture != object) return;
    t.capture = t.captureDepth > 0 ? t.captureStack[--t.captureDepth] : nullptr;
}

void ReleaseCaptureAbsolute(CxDisplayObject* object)
{
    TreeState& t = Tree();
    // Uses the object's highest stack entry. With stack [none, A, B] and C capturing, releasing A
    // sets the depth to 1 and pops stack[0], so capture returns to none, which held it before A.
    int at = -1;
    for (int i = 0; i < t.captureDepth; ++i)
        if (t.captureStack[i] == object) at = i;
    if (at < 0) return ReleaseCapture(object);
    t.captureDepth = at;   // pops everything down to and including the object
    t.capture = t.captureDepth > 0 ? t.captureStack[--t.captureDepth] : nullptr;
}

void Forget(CxDisplayObject* object)
{
    TreeState& t = Tree();
    if (t.previousActive == object) t.previousActive = nullptr;
    if (t.active == object) {
        t.active = nullptr;
        if (CxDisplayObject* previous = t.previousActive) {
            t.previousActive = nullptr;
            SetActive(previous);
            t.active = nullptr;   // the previous object heard OnActivate; none is active now
        }
    }
    ReleaseCaptureAbsolute(object);
    if (t.capture == object) t.capture = nullptr;
    for (int i = 0; i < t.captureDepth; ++i)   // never leave it to be restored later
        if (t.captureStack[i] == object) t.captureStack[i] = nullptr;
    if (t.root == object) t.root = nullptr;
    // Every watched slot that holds the object is set to null, which tells the slot's holder that
    // the object is gone.
    for (CxDisplayObject** slot : t.watched)
        if (slot && *slot == object) *slot = nullptr;
}

bool Watch(CxDisplayObject** slot)
{
    // Takes the first free slot of the 32. The same slot may be registered twice, and Unwatch
    // clears all of its entries.
    for (CxDisplayObject**& free : Tree().watched)
        if (!free) {
            free = slot;
            return true;
        }
    return false;
}

void Unwatch(CxDisplayObject** slot)
{
    for (CxDisplayObject**& held : Tree().watched)
        if (held == slot) held = nullptr;
}
}  // namespace displaytree

// ------------------------------------------------------------- dispatch
CxDisplayObject* HitTestRoot(CxPoint point)
{
    TreeState& t = Tree();
    if (t.capture) {
        CxDisplayObject* hit = t.capture->HitTest(point, 0);
        // The capture object receives the event even when the point lies outside it.
        return hit ? hit : t.capture;
    }
    return t.root ? t.root->HitTest(point, 0) : nullptr;
}

#define VORN_DISPATCH(name, handler)                               \
    void name(uint32_t keys, CxPoint point)                        \
    {                                                              \
        if (CxDisplayObject* target = Target(point))               \
            target->handler(keys, target->ToLocal(point));         \
    }
VORN_DISPATCH(DispatchMouseMove, OnMouseMove)
VORN_DISPATCH(DispatchLButtonDown, OnLButtonDown)
VORN_DISPATCH(DispatchLButtonUp, OnLButtonUp)
VORN_DISPATCH(DispatchLButtonDblClk, OnLButtonDblClk)
VORN_DISPATCH(DispatchMButtonDown, OnMButtonDown)
VORN_DISPATCH(DispatchMButtonUp, OnMButtonUp)
VORN_DISPATCH(DispatchMButtonDblClk, OnMButtonDblClk)
VORN_DISPATCH(DispatchRButtonDown, OnRButtonDown)
VORN_DISPATCH(DispatchRButtonUp, OnRButtonUp)
VORN_DISPATCH(DispatchRButtonDblClk, OnRButtonDblClk)
#undef VORN_DISPATCH

void DispatchMouseWheel(uint32_t keys, CxPoint point, int wheelDelta)
{
    // The delta is counted in notches of 120 and truncated: 240 gives 2, while 60 and -60 give 0.
    if (CxDisplayObject* target = Target(point)) target->OnMouseWheel(keys, target->ToLocal(point), wheelDelta / 120);
}

void DispatchKeyDown(KeyCode key, uint32_t flags)
{
    // Keys go only to the active object; when there is none, they are dropped.
    if (Tree().active) Tree().active->OnKeyDown(key, flags);
}

void DispatchKeyUp(KeyCode key, uint32_t flags)
{
    if (Tree().active) Tree().active->OnKeyUp(key, flags);
}

/*
 * Tests a modal dialog loop. DoModal takes capture and activity, then calls the app's Step.
 * ScriptedStepApp counts these calls in passes and hands each pass number to onStep. The loop ends
 * on EndModal, on a quit, on a step returning 1, or at the error limit. Afterwards the earlier
 * active object and capture come back only if they still exist and nothing else took over. The
 * named-dialog tests register Lua functions and a finder that maps a name to a dialog, then check
 * that a script request waits until RunPendingModalDialog.
 */
#include "DisplayTestApp.h"
#include "../core/ErrorCapture.h"
#include "display/CxDialogBox.h"
#include "display/CxDialogRegistry.h"
#include "display/CxDisplayTree.h"
#include "script/CxLuaEngine.h"

#include <strings.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// A control that ends its dialog's loop when clicked, as a button handler would.
class EndButton : public CxSprite {
public:
    // Casts the parent to a dialog, so the button must be created inside one.
    void OnLButtonDown(uint32_t, CxPoint) override { static_cast<CxDialogBox*>(GetParent())->EndModal(); }
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDisplayTree(CxSize{200, 100});
        dialog.Create(10, 10, 50, 40, GetRootObject(), 0);
        dialog.Paint();
    }
    void TearDown() override { ShutdownDisplayTree(); }

    InTempDir dir;
    ErrorCapture capture;
    ScriptedStepApp app;
    CxDialogBox dialog;
};
}  // namespace

TEST_F(Dialogs, ButtonEndsTheLoopAfterItsFrameAndActivityReturns)
{
    CxSprite before;
    before.Create(0, 0, 5, 5, GetRootObject(), 0);
    before.SetActive();
    auto* button = new EndButton;
    // The dialog sits at 10,10 and the button at 5,5 inside it, so screen point 16,16 hits the
    // button.
    button->Create(5, 5, 10, 10, &dialog, 1);
    button->Paint();
    bool heldWhileModal = false;
    app.onStep = [&](int pass) {
        heldWhileModal = dialog.HasCapture() && dialog.IsActiveWindow() && dialog.IsModal();
        // The click comes on pass 3, and the loop ends after that frame, so passes is 3.
        if (pass == 3) DispatchLButtonDown(0, CxPoint{16, 16});
        return 0;
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(app.passes, 3);
    EXPECT_TRUE(heldWhileModal);
    EXPECT_EQ(GetActiveObject(), &before);
    EXPECT_EQ(GetCaptureObject(), nullptr);
    EXPECT_FALSE(dialog.IsModal());
    delete button;
}

TEST_F(Dialogs, NoActiveObjectBeforeLeavesNoneAfter)
{
    // The loop ends on its first pass.
    app.onStep = [&](int) { dialog.EndModal(); return 0; };
    dialog.DoModal();
    EXPECT_EQ(GetActiveObject(), nullptr);
}

TEST_F(Dialogs, PreviouslyActiveObjectDestroyedDuringTheLoopIsNotRestored)
{
    auto* before = new CxSprite;
    before->Create(0, 0, 5, 5, GetRootObject(), 0);
    before->SetActive();
    app.onStep = [&](int) {
        // The earlier active object is deleted during the loop, so nothing is made active
        // afterwards.
        delete before;
        dialog.EndModal();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(GetActiveObject(), nullptr);
}

// A script may make an object of its own active without linking it: it is
// active again after the loop, unless the loop destroyed it.
TEST_F(Dialogs, AnActiveObjectOutsideTheTreeIsActiveAgainUnlessDestroyed)
{
    CxSprite own;
    // A null parent keeps this object outside the display tree.
    own.Create(0, 0, 5, 5, nullptr, 0);
    own.SetActive();
    app.onStep = [&](int) { dialog.EndModal(); return 0; };
    dialog.DoModal();
    EXPECT_EQ(GetActiveObject(), &own);

    auto* gone = new CxSprite;
    gone->Create(0, 0, 5, 5, nullptr, 0);
    gone->SetActive();
    app.onStep = [&](int) {
        delete gone;
        dialog.EndModal();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(GetActiveObject(), nullptr);
}

// A frame of the loop left the room that was active and entered another:
// the new room keeps the activity.
TEST_F(Dialogs, WhenTheActiveObjectLeftTheTreeTheOneMadeActiveMeanwhileStays)
{
    CxSprite left, entered;
    left.Create(0, 0, 5, 5, GetRootObject(), 0);
    entered.Create(0, 0, 5, 5, nullptr, 0);
    left.SetActive();
    app.onStep = [&](int pass) {
        if (pass == 2) {
            // On pass 2 the old active object leaves the tree and a new one is made active. With
            // the old one gone from the tree, the new one stays active.
            left.UnLink();
            entered.Link(GetRootObject());
            entered.SetActive();
        }
        if (pass == 3) dialog.EndModal();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(GetActiveObject(), &entered);
    EXPECT_EQ(GetCaptureObject(), nullptr);

    // With the old object still there, it is the one made active again, and
    // the capture it held comes back to it.
    left.Link(GetRootObject());
    // This time the old object is back in the tree and holds capture. It wins over the object made
    // active during the loop, and its capture is restored.
    left.SetActive();
    left.SetCapture();
    app.onStep = [&](int pass) {
        if (pass == 2) entered.SetActive();
        if (pass == 3) dialog.EndModal();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(GetActiveObject(), &left);
    EXPECT_EQ(GetCaptureObject(), &left);
    // Released so the fixture ends without a capture holder.
    left.ReleaseCapture();
}

TEST_F(Dialogs, NestedLoopsEndInnerFirst)
{
    CxDialogBox inner;
    inner.Create(0, 0, 10, 10, GetRootObject(), 0);
    std::vector<std::string> log;
    int innerStart = 0;
    app.onStep = [&](int pass) {
        // The inner loop runs inside outer pass 2 and reuses this lambda. It ends at pass 5, the
        // outer loop goes on, and the outer loop ends at pass 7.
        if (pass == 2) {
            innerStart = pass;
            log.push_back("inner starts");
            inner.DoModal();
            log.push_back("inner ended");
            // Ending the inner loop hands activity and capture back to the outer dialog.
            EXPECT_EQ(GetActiveObject(), &dialog);   // the outer dialog is active again
            EXPECT_EQ(GetCaptureObject(), &dialog);
        } else if (innerStart && pass == innerStart + 3) {
            inner.EndModal();
        } else if (pass > 6) {
            dialog.EndModal();
            log.push_back("outer ends");
        }
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(log, (std::vector<std::string>{"inner starts", "inner ended", "outer ends"}));
    EXPECT_EQ(GetCaptureObject(), nullptr);
}

TEST_F(Dialogs, StopsOnceThreeErrorsWereReported)
{
    app.onStep = [&](int pass) {
        // Each frame reports one error, and the loop stops once the count reaches three.
        ReportError(ERR_UNKNOWN, "frame %d failed", pass);
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(app.passes, 3);
    EXPECT_EQ(ErrorCapture::Reports().size(), 3u);
}

TEST_F(Dialogs, ErrorCountAlreadyAtTheLimitRunsNoFrame)
{
    // With the count already at the limit, DoModal returns without a single frame.
    SetErrorCount(kModalErrorLimit);
    dialog.DoModal();
    EXPECT_EQ(app.passes, 0);
}

TEST_F(Dialogs, QuitDuringTheLoopEndsItButAQuitFromBeforeDoesNot)
{
    app.onStep = [&](int pass) {
        if (pass == 4) app.Quit();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(app.passes, 4);

    // The quit flag set by the first loop is still on. A quit set before entry does not stop the
    // loop, so it runs until EndModal at pass 6.
    app.passes = 0;   // the quit flag is still set on entry now
    app.onStep = [&](int pass) {
        if (pass == 6) dialog.EndModal();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(app.passes, 6);
}

TEST_F(Dialogs, StepReportingTheEndOfTheLoopEndsIt)
{
    // A step returning 1 ends the loop after that pass, and capture is released.
    app.onStep = [&](int pass) { return pass == 2 ? 1 : 0; };
    dialog.DoModal();
    EXPECT_EQ(app.passes, 2);
    EXPECT_EQ(GetCaptureObject(), nullptr);
}

TEST_F(Dialogs, EndModalBeforeTheLoopDoesNotEndIt)
{
    // An EndModal before the loop starts is not remembered.
    dialog.EndModal();
    app.onStep = [&](int pass) {
        if (pass == 2) dialog.EndModal();
        return 0;
    };
    dialog.DoModal();
    EXPECT_EQ(app.passes, 2);
}

TEST_F(Dialogs, DialogInErrorReturnsItsCodeWithoutAFrame)
{
    // A dialog in an error state returns its code at once, without running a frame or taking
    // capture.
    dialog.Error(ERR_INVALID_ARGUMENT, "broken");
    EXPECT_EQ(dialog.DoModal(), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(app.passes, 0);
    EXPECT_EQ(GetCaptureObject(), nullptr);
}

// ------------------------------------------------------------- named dialogs
namespace {
// The dialog the finder returns; tests may point it at another dialog.
CxDialogBox* gNamed = nullptr;
// The match ignores case, so "OPTIONS" and 'options' both find the dialog.
CxDialogBox* FindOptions(const char* name) { return strcasecmp(name, "Options") == 0 ? gNamed : nullptr; }

class NamedDialogs : public Dialogs {
protected:
    void SetUp() override
    {
        Dialogs::SetUp();
        gNamed = &dialog;
        // The finder is set before the script functions are registered, and TearDown removes them
        // in reverse order.
        SetDialogFinder(FindOptions);
        ASSERT_EQ(engine.Init(), 0);
        ASSERT_EQ(RegisterDialogScriptFunctions(engine), 0);
    }
    void TearDown() override
    {
        engine.Shutdown();
        SetDialogFinder(nullptr);
        Dialogs::TearDown();
    }
    CxLuaEngine engine;
};
}  // namespace

TEST_F(NamedDialogs, ScriptRequestRunsOnTheNextFrame)
{
    // The script call only marks the dialog as pending; the loop runs when RunPendingModalDialog
    // is called.
    EXPECT_EQ(engine.RunString("StartModalDialog(\"OPTIONS\")"), 0);
    EXPECT_EQ(GetPendingModalDialog(), &dialog);
    app.onStep = [&](int pass) {
        EXPECT_EQ(GetPendingModalDialog(), nullptr);   // cleared before the dialog runs
        if (pass == 2) engine.RunString("EndModalDialog('options')");
        return 0;
    };
    RunPendingModalDialog();
    EXPECT_EQ(app.passes, 2);
    RunPendingModalDialog();   // nothing pending: no loop
    EXPECT_EQ(app.passes, 2);
}

TEST_F(NamedDialogs, UnknownNamesDoNothingAndBadArgumentsAreScriptErrors)
{
    // Unknown names do nothing and raise no error. A call with no argument is a script error that
    // returns ERR_SCRIPTING and is counted once.
    EXPECT_EQ(engine.RunString("StartModalDialog('Credits') EndModalDialog('Credits')"), 0);
    EXPECT_EQ(GetPendingModalDialog(), nullptr);
    EXPECT_EQ(engine.RunString("StartModalDialog()"), ERR_SCRIPTING);
    EXPECT_EQ(engine.GetScriptErrorCount(), 1);
}

TEST_F(NamedDialogs, DialogDestroyedWhilePendingIsForgotten)
{
    auto* other = new CxDialogBox;
    gNamed = other;
    // The C++ StartModalDialog marks the dialog as pending just as the script function does.
    StartModalDialog("Options");
    EXPECT_EQ(GetPendingModalDialog(), other);
    // Deleting the pending dialog clears the request, so no loop runs.
    delete other;
    EXPECT_EQ(GetPendingModalDialog(), nullptr);
    RunPendingModalDialog();
    EXPECT_EQ(app.passes, 0);
}

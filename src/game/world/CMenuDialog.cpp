/*
 * A modal menu dialog, anchored at the centre, whose named buttons each stand for a result. A
 * click on one of them records that result and ends the modal loop. Carry then acts on a result it
 * is given: it changes room for RESULT_KENNEL and quits the app for RESULT_QUIT.
 */
#include "game/world/CMenuDialog.h"

#include "app/CxRoomManager.h"
#include "core/CxAppServices.h"
#include "display/CxButton.h"
#include "display/CxNotify.h"
#include "foundation/Qorstr.h"
#include "framework/CKelButton.h"
#include "game/CBaseApp.h"

CMenuDialog::CMenuDialog() { SetButtonAnchor(ANCHOR_CENTRE); }

int CMenuDialog::ResultOfButton(const char* name)
{
    // The index in this array is the result returned, so its order has to line up with the RESULT_
    // constants that Carry compares against.
    static const char* const kNames[] = {"Kennel", "ScrapBook", "Resume", "Quit"};
    for (int i = 0; i < 4; ++i)
        if (TextEquals(name, kNames[i], true)) return i;
    return RESULT_NONE;
}

void CMenuDialog::OnNotify(int32_t kind, CxDisplayObject* sender, int32_t code, int32_t extra)
{
    auto* button = dynamic_cast<CKelButton*>(sender);
    // Only a click on a button whose name maps to a result closes the dialog. Every other
    // notification, including clicks on unlisted buttons, goes on to the base dialog.
    if (kind == NOTIFY_BUTTON && code == BUTTON_CODE_CLICKED && button) {
        int answer = ResultOfButton(button->GetName());
        if (answer != RESULT_NONE) {
            result_ = answer;
            EndModal();
            return;
        }
    }
    CKelDialog::OnNotify(kind, sender, code, extra);
}

void CMenuDialog::Carry(int result, const char* room)
{
    CxRoomManager* rooms = GetScriptRoomManager();
    if (result == RESULT_KENNEL && rooms) {
        // A null or empty room name pops back to the previous room instead of going to a named
        // one.
        if (room && *room) rooms->GotoRoom(room);
        else rooms->PopRoom();
    } else if (result == RESULT_QUIT) {
        if (CxAppServices* app = CxAppServices::Get()) app->Quit();
    }
}

int CMenuDialog::DoModal()
{
    // Reset before each run, so a dialog that closes without a mapped click reports RESULT_NONE
    // rather than the choice from an earlier run.
    result_ = RESULT_NONE;
    return DoModalWithMouse(*this);
}

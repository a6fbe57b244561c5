// The main menu: a preview room with the game's version line.
#pragma once
#include "game/screens/CPreviewRoom.h"

class CxDrawText;

// The main menu adds the version line under the preview.  Its place is
// [Version] Rect in the description ((75, 690), 400 x 20 without it), its
// ink [Version] Color ("0xAARRGGBB"; the text's default without it).
class CMainMenu : public CPreviewRoom {
public:
    ~CMainMenu() override;
    void StartRoom() override;
    void StopRoom() override;
    CxDrawText* GetVersionText() const { return version_; }

private:
    CxDrawText* version_ = nullptr;
};

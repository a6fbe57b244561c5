/*
 * Adds a version line to the preview room while the room runs. StartRoom builds it after the
 * preview starts, placing and colouring it from the description and filling it from the
 * application's info. StopRoom kills and frees it before the preview stops.
 */
#include "game/screens/CMainMenu.h"

#include "display/CxDrawText.h"
#include "game/CBaseApp.h"

#include <cstdlib>

CMainMenu::~CMainMenu() { delete version_; }

void CMainMenu::StartRoom()
{
    CPreviewRoom::StartRoom();
    CxRect rect;
    GetDescription().GetRect("Version", "Rect", &rect, CxRect{75, 690, 75 + 400 - 1, 690 + 20 - 1});
    // A second start without a stop replaces the old line rather than keeping two.
    delete version_;
    version_ = new CxDrawText;
    version_->Create(rect.left, rect.top, rect.Width(), rect.Height(), this, 0);
    version_->SetDefaultDepth(32);
    version_->SetPointSize(14);
    CBaseApp* app = CBaseApp::Get();
    version_->SetFont(app ? app->GetFontId() : -1);
    // No ground by default; through the 3D screen's interface a ground
    // without alpha hides the letters, so the description can give one.
    CxString ground = GetDescription().ReadString("Version", "Background", "");
    // Colours are parsed with base 0, so "0xAARRGGBB" is read as hex; an empty entry gives 0.
    version_->SetBkColor(ground.IsEmpty() ? 0 : CxPixel(std::strtoul(ground.Text(), nullptr, 0)));
    version_->SetTextFlags(0x10000009);
    CxString ink = GetDescription().ReadString("Version", "Color", "");
    if (!ink.IsEmpty()) version_->SetColor(CxPixel(std::strtoul(ink.Text(), nullptr, 0)));
    CxString text;
    // Without an application the line is created with empty text.
    if (app) {
        const CxAppInfo& info = app->GetInfo();
        text.Format("%s v%d.%02d build %d (%s)", info.name, int(info.versionMajor), int(info.versionMinor),
                    int(info.build), info.buildDate);
    }
    version_->SetString(text.Text());
    version_->Show();
}

void CMainMenu::StopRoom()
{
    if (version_) {
        version_->Kill();
        delete version_;
        version_ = nullptr;
    }
    CPreviewRoom::StopRoom();
}

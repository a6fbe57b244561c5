// The application's options file ("Vorn.ini") ships with the game's data,
// which an installed game must not write to (it may be /usr/share/vorn).
// What the player changes there (the window's size and place, full screen,
// the options menu's window size) is kept in a file of the same name in
// the player's save folder instead.  It holds only the settings that differ
// from the shipped file, so a newer game's defaults still reach a player who
// never changed them, and it is read over the shipped settings before the
// window is made.
#include "game/CBaseApp.h"

#include "core/CxPaths.h"
#include "files/QorFile.h"
#include "foundation/CxString.h"

namespace {
constexpr char kUnset[] = "\x01unset";

CxString SectionName(const CxOptionSection& section)   // "[Engine]" -> "Engine"
{
    CxString name = section.name;
    return name.GetLength() >= 2 && name.Text()[0] == '[' ? name.Mid(1, name.GetLength() - 2) : name;
}
}  // namespace

CxString CBaseApp::SaveFolderPath()
{
    bool allUsers = ReadInt("Options", "AllUsers", 1) != 0;
    char appData[512];
    GetShellFolder("AppData", appData, sizeof appData, allUsers);
    return CxString::FormatNew("<DEFAULT>%s/Marloft/%s", appData, GetName());
}

CxString CBaseApp::PlayerSettingsPath() { return CxString::FormatNew("%s/%s", SaveFolderPath().Text(), "Vorn.ini"); }

void CBaseApp::ReadPlayerSettings()
{
    CxString path = PlayerSettingsPath();
    if (!QorFileExists(path.Text())) return;
    CxOptions mine;
    if (mine.Open(path.Text()) != 0) return;
    for (auto* s = mine.Sections().GetHead(); s; s = s->next) {
        CxString section = SectionName(*s->value);
        for (auto* v = s->value->variables.GetHead(); v; v = v->next)
            SetString(section.Text(), v->value->key.Text(), v->value->value.Text());
    }
}

int CBaseApp::Save()
{
    if (!IsModified()) return 0;
    CxOptions shipped;
    if (QorFileExists(GetPath())) shipped.Open(GetPath());
    CxString path = PlayerSettingsPath();
    CxOptions mine;
    mine.Create(path.Text());
    bool any = false;
    for (auto* s = Sections().GetHead(); s; s = s->next) {
        CxString section = SectionName(*s->value);
        for (auto* v = s->value->variables.GetHead(); v; v = v->next) {
            CxString was = shipped.ReadString(section.Text(), v->value->key.Text(), kUnset);
            if (was == v->value->value) continue;
            mine.SetString(section.Text(), v->value->key.Text(), v->value->value.Text());
            any = true;
        }
    }
    MarkSaved();
    if (any) return mine.Save();
    if (QorFileExists(path.Text())) QorFileDelete(path.Text());   // all back as shipped
    return 0;
}

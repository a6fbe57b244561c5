/*
 * Builds the load menu's list each time the room starts: every save, then each backup whose save
 * is absent or damaged, becomes a CItem that reads its file once and draws a picture, name and
 * money line. The list box, scroll bar and selection index are state shared by StartRoom,
 * StopRoom, Select, OnNotify and DeleteSelectedPet, and RemoveWidgets tears both widgets down so
 * the room can start again. The scroll bar drives the list's top index, list clicks drive Select,
 * and Select and deletion report to the room script by running Room lines.
 */
#include "game/screens/CLoadMenu.h"

#include "display/CxDrawText.h"
#include "display/CxListBox.h"
#include "display/CxScrollBar.h"
#include "files/CxFileSystem.h"
#include "files/QorFile.h"
#include "framework/CLanguageString.h"
#include "game/CBaseApp.h"
#include "script/CxLuaEngine.h"
#include "script/CxScriptText.h"
#include "foundation/CxMemory.h"
#include "foundation/Qorstr.h"
#include "core/CxOptions.h"

#include <cstring>

namespace {
constexpr uint32_t kItemTextFlagsLeft = 0x10000021;    // left, vertically centred
constexpr uint32_t kItemTextFlagsRight = 0x10000022;   // right, vertically centred
constexpr CxPixel kItemInk = 0xFF000000;
// Five frames of 90 x 90 make a 450 x 90 strip, the size the plain card is created with.
constexpr int32_t kPictureSize = 90;                     // one frame of a breed's picture
constexpr int kPictureFrames = 5;
constexpr CxPixel kPlainCard = 0xFFB4B4B4;               // a damaged save's picture
constexpr size_t kBreedNameMax = 32;

// A breed is one the game keeps when the menu has its picture; the name is
// checked first so that no text of a file reaches the file systems as a path.
bool IsKnownBreed(const CxString& breed)
{
    // An empty name or one over 32 characters is refused before any picture name is formed from
    // it.
    if (breed.IsEmpty() || size_t(breed.GetLength()) > kBreedNameMax) return false;
    // Only ASCII letters pass, so a breed such as "../x" or "Cat 1" marks the save damaged without
    // touching the disc.
    for (const char* c = breed.Text(); *c; ++c)
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z'))) return false;
    // The same picture name is what Make loads, so a known breed always has its picture.
    return QorFileExists(CxString::FormatNew("But_xVload%s_01T.tga", breed.Text()).Text()) != 0;
}

// Read without the options' own reports: a damaged save is shown, not reported.
bool ReadSave(const char* path, CxOptions* save)
{
    char* bytes = nullptr;
    uint32_t size = 0;
    // A nonzero answer means the file could not be read; the options stay empty and Make marks the
    // save damaged.
    if (QorFileReadAll(path, &bytes, &size) != 0) return false;
    save->LoadFromMemory(bytes, size);
    QorFree(bytes);
    return true;
}

// What a save that lacks its money has: a new pet's, as the pet scripts make it.
int32_t NewPetMoney(CxLuaEngine* engine)
{
    // Without an engine, or when the scripts define no NewPetState or its state has no money, the
    // answer is 0.
    return engine ? engine->EvalInt("NewPetState and NewPetState('').money or 0", 0) : 0;
}

bool EndsWith(const char* text, const char* end)
{
    // Example: "pet_a.sav.bak" against ".bak" gives n 13 and m 4, so the comparison starts at
    // offset 9; a text shorter than the ending is false.
    size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

// The line is 82 pixels tall at x within the item, so the vertical-centring flags centre it in the
// row; the item deletes it in its destructor.
CxDrawText* ItemText(CxDisplayObject* parent, int32_t x, int32_t width, int32_t fontId, uint32_t flags, const char* text)
{
    auto* line = new CxDrawText;
    line->Create(x, 0, width, 82, parent, 0);
    line->SetDefaultDepth(32);
    line->SetPointSize(20);
    line->SetFont(fontId);
    line->SetString(text);
    line->SetTextFlags(flags);
    line->SetColor(kItemInk);
    line->Show();
    return line;
}
}  // namespace

// ---------------------------------------------------------------- one save
CItem::~CItem()
{
    delete checkmark_;   // a child of the picture: goes first
    delete picture_;
    delete name_;
    delete money_;
}

// Always answers 0: a damaged save still becomes a full item, with the plain card and the damaged
// word.
int CItem::Make(const char* path, int32_t fontId, CxLuaEngine* words)
{
    CxOptions save;
    bool read = ReadSave(path, &save);
    CxString breed = save.ReadString("Pet", "Breed", "");
    CxString name = save.ReadString("Pet", "Name", "");
    while (name.GetLength() && (name.LastChar() == ' ' || name.LastChar() == '\t')) name.DeleteLast(1);
    // Trailing blanks and tabs are trimmed first, so a name of only spaces counts as empty and
    // marks the save damaged.
    damaged_ = !read || !IsKnownBreed(breed) || name.IsEmpty();
    Create(0, 0, 420, 90, nullptr, 0);
    path_ = path;

    picture_ = new CxSprite;
    if (damaged_) {
        // The card gets the same five frames as a breed's picture, so SetSelected can switch to
        // frame 3 in either case.
        picture_->CreateSurface(kPictureSize * kPictureFrames, kPictureSize, 32);
        // When no surface could be made, the fill is skipped and the card stays unpainted.
        if (picture_->GetSurface()) picture_->GetSurface()->FillRect(nullptr, kPlainCard);
        picture_->SetNumFrames(kPictureFrames);
    } else {
        picture_->LoadSurface(CxString::FormatNew("But_xVload%s_01T.tga", breed.Text()).Text(), kPictureFrames);
    }
    picture_->Link(this);
    picture_->Paint(0, 0);

    // A save with no name shows its file's name: the player must see which it is.
    if (name.IsEmpty()) {
        // If the file-name part still holds a prefix ending in '>', only the text after the last
        // '>' is shown.
        const char* file = FileNamePart(path);
        if (const char* prefixEnd = strrchr(file, '>')) file = prefixEnd + 1;
        name = file;
    }
    // A backup gets the language word after its name, so a save and its backup can be told apart
    // in the list.
    if (EndsWith(path, ".bak")) name = CxString::FormatNew("%s %s", name.Text(), LookUpLanguageString(words, "BackupSave").Text());
    name_ = ItemText(this, 90, 210, fontId, kItemTextFlagsLeft, name.Text());
    CxString money;
    // An intact save shows "$" and its money, or a new pet's money when the save has none.
    if (damaged_) money = LookUpLanguageString(words, "DamagedSave");
    else money.Format("$%d", int(save.ReadInt("Pet", "Money", NewPetMoney(words))));
    money_ = ItemText(this, 300, 120, fontId, kItemTextFlagsRight, money.Text());

    checkmark_ = new CxSprite;
    checkmark_->LoadSurface("But_xVRcheckmark_01T.tga", 1);
    // Linked to the picture, so Center places it on the picture's middle; it starts erased because
    // nothing is selected yet.
    checkmark_->Link(picture_);
    checkmark_->Center();
    checkmark_->Erase();
    return 0;
}

void CItem::SetSelected(bool selected)
{
    if (selected) checkmark_->Center();
    else checkmark_->Erase();
    // Frame 3 of the five marks the selected pet and frame 0 every other.
    picture_->SetCurFrame(selected ? 3 : 0);
}

// ---------------------------------------------------------------- the room
CLoadMenu::CLoadMenu() = default;

CLoadMenu::~CLoadMenu() { RemoveWidgets(); }

CxOptions* CLoadMenu::GameOptions()
{
    CBaseApp* app = CBaseApp::Get();
    return app ? &app->GetGameOptions() : nullptr;
}

int32_t CLoadMenu::FontId()
{
    CBaseApp* app = CBaseApp::Get();
    return app ? app->GetFontId() : -1;
}

// Null without a list or when the list's entry is not a CItem.
CItem* CLoadMenu::GetItem(int32_t index) const
{
    return list_ ? dynamic_cast<CItem*>(list_->GetItem(index)) : nullptr;
}

void CLoadMenu::StartRoom()
{
    // Starting forgets any earlier selection and removes widgets left from a previous start, so
    // re-entering the room builds a fresh list.
    selected_ = -1;
    RemoveWidgets();
    // Mounted for the room's stay; StopRoom unmounts it after the widgets are gone.
    pictures_.Mount();
    list_ = new CxListBox;
    list_->Create(234, 210, 430, 320, this, 0);
    // The description may lay the list on a picture of its own.
    CxString sheet = GetDescription().ReadString("List", "Picture", "");
    if (!sheet.IsEmpty()) list_->LoadSurface(sheet.Text(), 1);
    list_->Show();
    list_->SetLineHeight(112);
    list_->SetHighlight(false);
    list_->SetVisibleCount(3);

    CxLinkedList<CxFileInfo*> saves;
    // Saves are listed first, so the backup loop below can find them in the list.
    QorBuildFileList(&saves, "<AppData>pet_*.sav", 0, 0);
    for (auto* node = saves.GetHead(); node; node = node->next) AddItem(node->value->Path.Text());
    while (!saves.IsEmpty()) delete saves.RemoveHead();
    // A backup is offered when its save is gone or damaged.
    QorBuildFileList(&saves, "<AppData>pet_*.sav.bak", 0, 0);
    for (auto* node = saves.GetHead(); node; node = node->next) {
        CxString save(node->value->Path.Text());
        // Dropping ".bak" gives the save's own path, e.g. "pet_rex.sav.bak" becomes "pet_rex.sav",
        // which is compared with each listed item's path.
        save.DeleteLast(4);
        bool saveUsable = false;
        for (int32_t i = 0; i < list_->GetCount(); ++i)
            if (CItem* item = GetItem(i); item && item->GetPath() == save && !item->IsDamaged()) saveUsable = true;
        // A backup is hidden when its save is listed intact; when the save is absent or marked
        // damaged, the backup gets its own item.
        if (!saveUsable) AddItem(node->value->Path.Text());
    }
    while (!saves.IsEmpty()) delete saves.RemoveHead();

    scrollBar_ = new CxVerticalScrollBar;
    scrollBar_->Create(696, 196, 46, 354, this, 0);
    CxString groove = GetDescription().ReadString("List", "Track", "");
    if (!groove.IsEmpty()) scrollBar_->LoadSurface(groove.Text(), 1);
    scrollBar_->LoadThumb("UI_xVRscrollline_01T.tga");
    if (CxSprite* thumb = scrollBar_->GetThumb()) thumb->SetMaskColor(CX_NO_COLOR);
    scrollBar_->Show();
    scrollBar_->SetLineStep(1);
    scrollBar_->SetPageStep(1);
    scrollBar_->SetButtonLength(30);
    // With no saves the range is 0 to -1; OnMouseWheel sees the maximum below the minimum and
    // leaves the bar alone.
    scrollBar_->SetRange(0, list_->GetCount() - 1);
    // The position is set only when there is an item, so the empty, reversed range is never
    // scrolled.
    if (list_->GetCount() > 0) scrollBar_->SetScrollPosition(0);

    CBaseRoom::StartRoom();
}

void CLoadMenu::AddItem(const char* path)
{
    auto* item = new CItem;
    item->Make(path, FontId(), GetScriptEngine());
    // Items are appended in the order found, so list indices follow the order of the two loops in
    // StartRoom.
    list_->AddLast(item);
}

void CLoadMenu::RemoveWidgets()
{
    // Each widget is torn down only when present and its pointer is then cleared, so StartRoom,
    // StopRoom and the destructor can all call this in turn.
    if (list_) {
        list_->RemoveAll();
        list_->Kill();
        delete list_;
        list_ = nullptr;
    }
    if (scrollBar_) {
        scrollBar_->Kill();
        delete scrollBar_;
        scrollBar_ = nullptr;
    }
}

void CLoadMenu::StopRoom()
{
    RemoveWidgets();
    pictures_.Unmount();
    selected_ = -1;
    CBaseRoom::StopRoom();
}

CxDisplayObject* CLoadMenu::OnMouseWheel(uint32_t keys, CxPoint point, int notches)
{
    // Each notch moves one line because the line step is 1; a positive count moves toward the top,
    // and a reversed range from an empty list is skipped.
    if (scrollBar_ && scrollBar_->GetMaximum() >= scrollBar_->GetMinimum())
        scrollBar_->SetScrollPosition(scrollBar_->GetScrollPosition() - notches);
    // The wheel is passed on to the base room as well.
    return CBaseRoom::OnMouseWheel(keys, point, notches);
}

void CLoadMenu::Select(int32_t index)
{
    // The previous item is unmarked first; an index of -1 only does this and stops, leaving
    // selected_ unchanged.
    if (selected_ != -1)
        if (CItem* previous = GetItem(selected_)) previous->SetSelected(false);
    if (index == -1) return;
    CItem* item = GetItem(index);
    if (!item) return;
    selected_ = index;
    item->SetSelected(true);
    // A damaged save can only be deleted.
    if (item->IsDamaged()) {
        RunScriptLine("Room.selected_pet = nil");
        RunScriptLine("Room.load_btn:Disable()");
    } else {
        // The path goes through ScriptQuote before it becomes Lua source for Room.selected_pet.
        RunScriptLine(CxString::FormatNew("Room.selected_pet = %s", ScriptQuote(item->GetPath().Text()).Text()).Text());
        RunScriptLine("Room.load_btn:Enable()");
    }
    // Delete is enabled for damaged saves too, since deleting is all they allow.
    RunScriptLine("Room.delete_btn:Enable()");
}

void CLoadMenu::OnNotify(int32_t kind, CxDisplayObject* sender, int32_t code, int32_t extra)
{
    if (kind == NOTIFY_SCROLL && sender == scrollBar_ && list_) {
        // The scroll position is used directly as the list's top index; both count in lines
        // because the line and page steps are 1.
        list_->SetTopIndex(code);
        return;
    }
    if (kind == NOTIFY_LIST && sender == list_) {
        // The list's code is the index of the clicked item.
        Select(code);
        return;
    }
    // Only a click on a button named exactly "Delete" deletes; every other button goes on to the
    // base room.
    if (kind == NOTIFY_BUTTON && code == BUTTON_CODE_CLICKED && sender && CxString(sender->GetName()) == "Delete") {
        DeleteSelectedPet();
        return;
    }
    CBaseRoom::OnNotify(kind, sender, code, extra);
}

void CLoadMenu::DeleteSelectedPet()
{
    if (!list_) return;
    // Nothing changes when the player answers no.
    if (!DoYesNoDialog(LookUpLanguageString(GetScriptEngine(), "DeletePetYesNo").Text())) return;
    // The index is taken from the list's own selection, not from selected_.
    int32_t index = list_->GetSelection();
    CItem* item = GetItem(index);
    // With no item at that index, only the script's selection and buttons are reset below.
    if (item) {
        // A save that stays on the disc stays in the list: the player sees
        // what the folder holds, is told, and may try again.  It is not an
        // error of the game: enough of them would end it.
        if (QorFileDelete(item->GetPath().Text()) != 0) {
            Print("Cannot delete the saved pet %s", item->GetPath().Text());
            DoOkDialog(LookUpLanguageString(GetScriptEngine(), "DeletePetFailed").Text());
            return;
        }
        // Its backup goes too, or the pet would come back as an earlier save.
        CxString backup = CxString::FormatNew("%s.bak", item->GetPath().Text());
        // A backup item's path already ends in ".bak", so no second backup is looked for; a failed
        // backup delete is not reported.
        if (!EndsWith(item->GetPath().Text(), ".bak") && QorFileExists(backup.Text())) QorFileDelete(backup.Text());
        list_->RemoveItem(index);
        // selected_ follows the removal: the removed row clears it and rows after it move up one,
        // e.g. 3 becomes 2 when row 1 goes.
        if (selected_ == index) selected_ = -1;
        else if (selected_ > index) --selected_;
    }
    RunScriptLine("Room.selected_pet = nil");
    RunScriptLine("Room.load_btn:Disable()");
    RunScriptLine("Room.delete_btn:Disable()");
    // The range shrinks with the list; deleting the last save leaves 0 to -1, which the wheel then
    // ignores.
    if (scrollBar_) scrollBar_->SetRange(0, list_->GetCount() - 1);
    // The first intact item becomes LastPet in the game options; an empty list or a damaged first
    // item leaves the option as it was.
    if (CItem* first = GetItem(0); first && !first->IsDamaged())
        if (CxOptions* options = GameOptions()) options->SetString("Tolu", "LastPet", first->GetPath().Text());
}

// The load menu over a save folder of the test's own: what it lists, what a
// click selects and tells the script, and the deletion with its question.
#include "MenuTestSupport.h"
#include "display/CxButton.h"
#include "display/CxDrawText.h"
#include "display/CxListBox.h"
#include "display/CxScrollBar.h"
#include "files/CxDirectoryFileSystem.h"
#include "game/screens/CLoadMenu.h"

#include <algorithm>
#include <map>
#include <filesystem>

namespace {
// Hands the menu the member `options` as its game options, so a test can set LastPet before a
// deletion and read it afterwards without a running game.
class TestLoadMenu : public CLoadMenu {
public:
    CxOptions options;

protected:
    CxOptions* GameOptions() override { return &options; }
};

// Each test gets a fresh "saves" folder mounted under the "<AppData>" prefix, a LoadMenu room
// whose script counts button calls, and a second room to leave to.
class LoadMenu : public MenuRoomTest {
protected:
    void SetUp() override
    {
        MenuRoomTest::SetUp();
        // The folder has to exist before the file system is mounted over it and before Save writes
        // into it.
        std::filesystem::create_directories("saves");
        // This prefix is why every listed item's path begins with '<'.
        appData = std::make_unique<CxDirectoryFileSystem>("/saves", "<AppData>");
        // The room script's buttons count what the room asks of them.
        Write("LoadMenu/LoadMenu.lua",
              "enabled, disabled = 0, 0\n"
              "function NewPetState() return {money = 100} end\n"
              "function Room.OnStartRoom()\n"
              "  Room.load_btn = {Enable = function() enabled = enabled + 1 end, Disable = function() disabled = disabled + 1 end}\n"
              "  Room.delete_btn = Room.load_btn\n"
              "end\n");
        menu = AddRoom<TestLoadMenu>("LoadMenu");
        // "Somewhere" is only a room to enter, so the menu is left and later entered anew.
        AddRoom<CBaseRoom>("Somewhere");
    }
    void TearDown() override
    {
        // The rooms go down while the save folder is still mounted; only then is it released,
        // followed by the base fixture.
        rooms.Shutdown();
        appData.reset();
        MenuRoomTest::TearDown();
    }
    // Money becomes the item's money column: 120 shows as "$120". The [Needs] section is there
    // only so the save has more than a [Pet] section.
    static void Save(const std::string& name, const std::string& breed, const std::string& pet, int money)
    {
        Write("saves/" + name, "[Pet]\nBreed=" + breed + "\nName=" + pet + "\nMoney=" + std::to_string(money) + "\n[Needs]\nHunger=3\n");
    }
    // A click on list line `index`, as the list reports it.
    void ClickLine(int32_t index)
    {
        // The list's selection is set first, as the list would set it on a click, and then the
        // menu is notified with the same index; -1 stands for a click below the lines.
        menu->GetList()->SetSelection(index);
        menu->OnNotify(NOTIFY_LIST, menu->GetList(), index, 0);
    }
    void ClickDelete()
    {
        // Only the name is set: a button named "Delete" is enough to reach the menu's delete
        // handling.
        CxButton button;
        button.SetName("Delete");
        menu->OnNotify(NOTIFY_BUTTON, &button, BUTTON_CODE_CLICKED, 0);
    }
    // For a damaged save this name column can hold the file name, or the pet's name with the
    // backup text added, as the last test shows.
    std::string ItemName(int32_t index) { return menu->GetItem(index)->GetNameText()->GetString(); }

    std::unique_ptr<CxDirectoryFileSystem> appData;
    TestLoadMenu* menu = nullptr;
};
}  // namespace

TEST_F(LoadMenu, AnEmptyFolderListsNothingAndEnablesNoButton)
{
    Enter("LoadMenu");
    EXPECT_EQ(menu->GetList()->GetCount(), 0);
    EXPECT_EQ(menu->GetScrollBar()->GetMinimum(), 0);
    EXPECT_EQ(menu->GetScrollBar()->GetMaximum(), -1);
    menu->OnMouseWheel(0, CxPoint{300, 300}, -2);   // nothing to scroll: no harm
    ClickLine(0);
    EXPECT_EQ(Global("tostring(enabled)"), "0");
    EXPECT_EQ(menu->GetSelectedIndex(), -1);
    EXPECT_TRUE(errors.Reports().empty());
}

TEST_F(LoadMenu, ItemsShowTheSavesAndOneSelectionAtATime)
{
    Save("pet_Ada.sav", "Snowpoint", "Ada", 120);
    Save("pet_Bo.sav", "Abyssinian", "Bo", 7);
    Save("pet_Cy.sav", "Bengal", "Cy", 9);
    // This file lacks the pet_ prefix and a breed, and it is not listed, so only the three pet
    // saves count.
    Write("saves/other.sav", "[Pet]\nName=Not a pet save\n");
    Enter("LoadMenu");
    CxListBox* list = menu->GetList();
    ASSERT_EQ(list->GetCount(), 3);
    // The maximum is the count minus one: three saves give 2.
    EXPECT_EQ(menu->GetScrollBar()->GetMaximum(), 2);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 3; ++i) names.push_back(ItemName(i));
    // The names are sorted so the test does not depend on the list's order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Bo", "Cy"}));
    for (int32_t i = 0; i < 3; ++i) {
        CItem* item = menu->GetItem(i);
        EXPECT_EQ(item->GetPath().Text()[0], '<') << "listed with the save folder's prefix";
        std::string money = item->GetMoneyText()->GetString();
        // The money is matched by name for the same reason.
        EXPECT_EQ(money, ItemName(i) == "Ada" ? "$120" : ItemName(i) == "Bo" ? "$7" : "$9");
        // Each picture has five frames: frame 3 shows a selected pet, frame 0 an unselected one.
        EXPECT_EQ(item->GetPicture()->GetNumFrames(), 5);
        EXPECT_EQ(item->GetCheckmark()->GetParent(), item->GetPicture());
        EXPECT_FALSE(item->GetCheckmark()->IsVisible());
    }

    // The second click must take the checkmark and the selected frame away from the first item.
    ClickLine(2);
    ClickLine(0);
    EXPECT_FALSE(menu->GetItem(2)->GetCheckmark()->IsVisible());
    EXPECT_EQ(menu->GetItem(2)->GetPicture()->GetCurFrame(), 0);
    EXPECT_TRUE(menu->GetItem(0)->GetCheckmark()->IsVisible());
    EXPECT_EQ(menu->GetItem(0)->GetPicture()->GetCurFrame(), 3);
    EXPECT_EQ(Global("Room.selected_pet"), menu->GetItem(0)->GetPath().Text());
    // load_btn and delete_btn are the same table, so two clicks with two Enable calls each make 4.
    EXPECT_EQ(Global("tostring(enabled)"), "4");   // both buttons at each selection
    ClickLine(-1);                       // a click below the lines: nothing selected anew
    EXPECT_EQ(menu->GetItem(0)->GetPicture()->GetCurFrame(), 0);

    // The scroll position drives the list's top line. A wheel delta of 1 moves both from 2 back to
    // 1.
    menu->GetScrollBar()->SetScrollPosition(2);
    EXPECT_EQ(list->GetTopIndex(), 2);
    menu->OnMouseWheel(0, CxPoint{300, 300}, 1);
    EXPECT_EQ(menu->GetScrollBar()->GetScrollPosition(), 1);
    EXPECT_EQ(list->GetTopIndex(), 1);

    Enter("Somewhere");   // leaving empties the list; a new visit selects nothing
    Enter("LoadMenu");
    EXPECT_EQ(menu->GetSelectedIndex(), -1);
    EXPECT_EQ(menu->GetList()->GetCount(), 3);
}

TEST_F(LoadMenu, ASaveNamedWithQuotesReachesTheScriptAsItsPath)
{
    // The name holds quotes, a closing bracket and a script comment mark. The script must get it
    // as a plain string equal to the item's path, with no script error and the usual two Enable
    // calls.
    Save("pet_O'Neil\"]) os.exit(1) --.sav", "Bengal", "Quote", 1);
    Enter("LoadMenu");
    ASSERT_EQ(menu->GetList()->GetCount(), 1);
    ClickLine(0);
    EXPECT_EQ(Global("Room.selected_pet"), menu->GetItem(0)->GetPath().Text());
    EXPECT_NE(Global("Room.selected_pet").find("O'Neil\"]) os.exit(1) --.sav"), std::string::npos);
    EXPECT_EQ(engine.GetScriptErrorCount(), 0);
    EXPECT_EQ(Global("tostring(enabled)"), "2");
}

TEST_F(LoadMenu, DeletingAsksAndANoDeletesNothing)
{
    Save("pet_Ada.sav", "Bengal", "Ada", 1);
    Save("pet_Bo.sav", "Bengal", "Bo", 2);
    menu->options.SetString("Tolu", "LastPet", "before");
    Enter("LoadMenu");
    ClickLine(1);
    std::string chosen = menu->GetItem(1)->GetPath().Text();
    std::string kept = menu->GetItem(0)->GetPath().Text();

    // This answer is what the next question returns: 0 for no, 1 for yes.
    MenuQuestions::Answer() = 0;
    ClickDelete();
    ASSERT_EQ(MenuQuestions::Asked().size(), 1u);
    EXPECT_EQ(MenuQuestions::Asked()[0], "text of DeletePetYesNo");
    EXPECT_EQ(menu->GetList()->GetCount(), 2);
    EXPECT_EQ(QorFileExists(chosen.c_str()), 1);
    EXPECT_EQ(Global("tostring(disabled)"), "0");

    MenuQuestions::Answer() = 1;
    ClickDelete();
    EXPECT_EQ(QorFileExists(chosen.c_str()), 0);
    EXPECT_EQ(QorFileExists(kept.c_str()), 1);
    ASSERT_EQ(menu->GetList()->GetCount(), 1);
    EXPECT_EQ(menu->GetItem(0)->GetPath().Text(), kept);
    // A deletion disables both buttons once each, so disabled reads "2".
    EXPECT_EQ(Global("tostring(disabled)"), "2");
    EXPECT_EQ(Global("tostring(Room.selected_pet)"), "nil") << "the deleted save can no longer be loaded";
    // LastPet moves to the save that is still listed.
    EXPECT_EQ(menu->options.ReadString("Tolu", "LastPet", "").Text(), kept);

    ClickLine(0);   // the last one: LastPet stays as it was
    ClickDelete();
    EXPECT_EQ(menu->GetList()->GetCount(), 0);
    EXPECT_EQ(QorFileExists(kept.c_str()), 0);
    EXPECT_EQ(menu->options.ReadString("Tolu", "LastPet", "").Text(), kept);
    EXPECT_TRUE(errors.Reports().empty());
}

TEST_F(LoadMenu, ADeletedPetDoesNotComeBackAsItsBackup)
{
    Save("pet_Ada.sav", "Bengal", "Ada", 1);
    // The backup has to go with its save, or the next visit would offer it as a backup of a
    // missing save.
    Save("pet_Ada.sav.bak", "Bengal", "Ada", 0);
    Enter("LoadMenu");
    ASSERT_EQ(menu->GetList()->GetCount(), 1);
    ClickLine(0);
    ClickDelete();
    EXPECT_FALSE(std::filesystem::exists("saves/pet_Ada.sav.bak"));
    Enter("Somewhere");
    Enter("LoadMenu");
    EXPECT_EQ(menu->GetList()->GetCount(), 0);
}

TEST_F(LoadMenu, ADeleteThatFailsIsToldAndTheSaveStaysListed)
{
    Save("pet_Ada.sav", "Bengal", "Ada", 1);
    Enter("LoadMenu");
    ClickLine(0);
    // The save turns into a folder with something in it: it cannot be deleted as a file.
    std::filesystem::remove("saves/pet_Ada.sav");
    Write("saves/pet_Ada.sav/inside.txt", "x");
    ClickDelete();
    // The failure comes as a second question to the player. The save stays listed and selected,
    // and no button is disabled.
    EXPECT_EQ(MenuQuestions::Asked(), (std::vector<std::string>{"text of DeletePetYesNo", "text of DeletePetFailed"}));
    EXPECT_TRUE(errors.Reports().empty()) << "the player is told; the game's error count is not for this";
    EXPECT_EQ(menu->GetList()->GetCount(), 1);
    EXPECT_EQ(Global("tostring(disabled)"), "0");
    EXPECT_EQ(Global("Room.selected_pet"), menu->GetItem(0)->GetPath().Text());

    // Nothing selected in the list: nothing is deleted, the buttons go off.
    menu->GetList()->ClearSelection();
    // The list is cleared so that the next click's questions are counted alone.
    MenuQuestions::Asked().clear();
    ClickDelete();
    // The question is still asked, but with nothing selected nothing is removed and both buttons
    // are disabled.
    EXPECT_EQ(MenuQuestions::Asked().size(), 1u);
    EXPECT_EQ(menu->GetList()->GetCount(), 1);
    EXPECT_EQ(Global("tostring(disabled)"), "2");
}

// Three saves of a breed the game does not keep used to report three missing
// pictures, which reached the error limit and closed the game; an empty or
// garbled save listed as a nameless $0 Bengal and loaded as one.
TEST_F(LoadMenu, DamagedSavesAreListedAsSuchAndNeverReported)
{
    for (const char* pet : {"A", "B", "C"}) Save(std::string("pet_") + pet + ".sav", "Sphinx", pet, 5);
    // A breed that climbs out of its folder counts as damaged too.
    Save("pet_Climb.sav", "../../Bengal", "Climb", 5);
    Write("saves/pet_Empty.sav", "");
    // Eleven bytes that cannot be read as a save.
    Write("saves/pet_Garbage.sav", std::string("\x01\x02[Pet\nName", 11));
    // A backup is offered under the pet's name with the backup text added, and with its own money,
    // $40.
    Save("pet_Garbage.sav.bak", "Bengal", "Garbage", 40);   // its backup is offered
    Save("pet_Gone.sav.bak", "Snowpoint", "Gone", 50);      // and one whose save is missing
    Save("pet_Fine.sav.bak", "Bengal", "Fine", 1);          // not one whose save is good
    // The missing Money line gives the script's new-pet money, $100, and a readable save means its
    // backup is not offered.
    Write("saves/pet_Fine.sav", "[Pet]\nBreed=Bengal\nName=Fine\n");   // truncated: a new pet's money
    Enter("LoadMenu");
    EXPECT_TRUE(errors.Reports().empty());
    std::map<std::string, std::string> lines;   // name -> money column
    int damaged = 0;
    for (int32_t i = 0; i < menu->GetList()->GetCount(); ++i) {
        CItem* item = menu->GetItem(i);
        lines[ItemName(i)] = item->GetMoneyText()->GetString();
        EXPECT_EQ(item->GetPicture()->GetNumFrames(), 5);
        if (!item->IsDamaged()) continue;
        ++damaged;
        EXPECT_EQ(lines[ItemName(i)], "text of DamagedSave");
        ClickLine(i);
        EXPECT_EQ(Global("tostring(Room.selected_pet)"), "nil") << ItemName(i) << " must load nothing";
    }
    // Six damaged lines: the three Sphinx saves, Climb, Empty and Garbage. The nine lines add
    // Garbage's backup, Gone's backup and Fine.
    EXPECT_EQ(damaged, 6);
    EXPECT_EQ(lines.size(), 9u);
    // An empty save has no pet name, so its line shows the file name.
    EXPECT_EQ(lines["pet_Empty.sav"], "text of DamagedSave");
    EXPECT_EQ(lines["Garbage text of BackupSave"], "$40");
    EXPECT_EQ(lines["Gone text of BackupSave"], "$50");
    EXPECT_EQ(lines["Fine"], "$100");
    EXPECT_EQ(lines.count("Fine text of BackupSave"), 0u);
    EXPECT_EQ(GetErrorCount(), 0);
}

-- A player's pet saved by the shipped save code, for the tests that kill
-- the game while it saves and that fill its disk (kill_while_saving.sh,
-- full_disk.sh).  arg[1] is what to do, arg[2] the save folder (from the
-- data folder):
--   loop   save "Miso" over and over, each save a little different, until
--          killed
--   make   adopt "Miso" with $7 and save it once
--   check  load "Miso"; fail unless it is one whole save
--   grow   make the saved "Miso" much larger and save it once: it must fail
gLanguage = "English"
NewFileSystem("<Data>", "../../../data")
NewFileSystem("<AppData>", arg[2])
dofile("language.lua")

-- Whatever the pet's object is asked, it answers 0: nothing here draws.
local function StandInPet()
    return setmetatable({ anims = {} }, { __index = function() return function() return 0 end end })
end
CPet = { new = StandInPet }
Cx3DObject, C3DPhysicsObject = CPet, CPet
qor = { options = CxOptions() }
qor.options:Create("<AppData>options.ini")

dofile("Pets/StorageFunc.lua")
local PATH = PetSaveFileName("Miso")
local TRICKS = 40

-- Money and the number of tricks move together: a save that mixed two
-- versions would not keep them in step.
local function Shape(n)
    gPet.money = n
    gPet.tricks = {}
    for i = 1, n % TRICKS do gPet.tricks[i] = string.rep("t", 30) .. i end
end

local what = arg[1]
if what == "loop" then
    if not LoadPet(PATH) then
        NewPet("Bengal")
        SetPetName("Miso")
    end
    for n = gPet.money + 1, math.huge do
        Shape(n)
        assert(SavePet() == PATH, "a save failed")
    end
elseif what == "make" then
    NewPet("Bengal")
    SetPetName("Miso")
    Shape(7)
    assert(SavePet() == PATH)
elseif what == "check" then
    assert(LoadPet(PATH), "Miso is lost: " .. tostring(ReadPetSave(PATH) and "" or select(2, ReadPetSave(PATH))))
    assert(GetPetName() == "Miso" and #gPet.tricks == gPet.money % TRICKS, "Miso's save is mixed")
    print("Miso is whole: $" .. gPet.money)
elseif what == "grow" then
    assert(LoadPet(PATH))
    gPet.photos = {}
    for i = 1, 2000 do gPet.photos[i] = string.rep("p", 60) .. i end
    assert(SavePet() == nil, "the disk was not full")
else
    error("saver.lua: loop, make, check or grow")
end

-- The pet and its keeping: making a new pet of a breed, naming it, saving it
-- to "<AppData>pet_<name>.sav" and bringing it back.  The save is an options
-- file; [Pet] Breed, Name and Money are what the load menu shows, the other
-- sections are the pet scripts' own state.  Required by every room that
-- needs it: it defines functions and keeps the current pet.
--
-- A save replaces the old file only by a rename, so a pet is never lost to
-- a crash or a full disk, and the file it replaced stays beside it as
-- "pet_<name>.sav.bak", which the load menu offers when the save itself
-- cannot be read.  A save without a known breed or without a name is
-- damaged: it loads nothing.

-- The tuning tables are loaded once (the house changes `physics.yard` as
-- it goes), like the mind.
require("COMMON.globals")
local CatCommon = require("Pets.CatCommon")
require("Pets.PetAI")

gBreeds = {"Bengal", "Abyssinian", "Snowpoint"}

NEED_NAMES = {"hunger", "energy", "fun", "affection", "cleanliness"}
PET_NAME_MAX = 24
PET_SAVE_PREFIX = "<AppData>pet_"

function IsBreed(breed)
    for _, known in ipairs(gBreeds) do
        if known == breed then return true end
    end
    return false
end

local function CopyNeeds(needs)
    local copy = {}
    for name, value in pairs(needs) do copy[name] = value end
    return copy
end

-- A fresh state for a pet just adopted.
function NewPetState(breed)
    return {
        breed = breed, name = "", money = globals.NEW_PET.money,
        needs = CopyNeeds(globals.NEW_PET.needs),
        tricks = {}, inventory = {}, photos = {},
    }
end

-- Unloads the current pet, makes the global `pet` of the breed (its file
-- is the breed's data) and its state `gPet`, and registers the pet with the
-- rooms.
function NewPet(breed)
    if not IsBreed(breed) then
        print("NewPet: unknown breed " .. tostring(breed) .. ", a Bengal instead")
        breed = gBreeds[1]
    end
    UnLoadPet()
    gszBreed = "PETS/cat_" .. breed .. ".lua"
    CatCommon.Create(require("Pets.cat_" .. breed))
    if pet and RegisterPet then RegisterPet(pet) end
    if PetAI and PetAI.tThinkFunc then PetAI.tThinkFunc.Reset() end
    return pet
end

-- Quitting from the house unloads the pet before the room stops, so the
-- house's save happens here then.
function UnLoadPet()
    if gPetInHouse and HouseSavePet then HouseSavePet() end
    if PetAI and PetAI.tThinkFunc then PetAI.tThinkFunc.Forget() end
    if pet then
        if UnRegisterPet then UnRegisterPet() end
        pet:UnLoad()
    end
    pet = nil
    gPet = nil
end

-- A name is kept as the player typed it, less what an options file cannot
-- hold in a value: control characters (a line break would start a new key)
-- and ';' (it starts a comment); blanks at either end are read back trimmed
-- anyway.  Long names are cut.
function CleanPetName(name)
    name = string.gsub(tostring(name or ""), "[%c;]", "")
    name = string.gsub(name, "^%s+", "")
    name = string.gsub(name, "%s+$", "")
    if #name > PET_NAME_MAX then name = string.sub(name, 1, PET_NAME_MAX) end
    return name
end

function SetPetName(name)
    if gPet then
        gPet.name = CleanPetName(name)
        gPet.file = nil   -- a new name is a new save
    end
end

function GetPetName() return gPet and gPet.name or "" end
function GetPetBreed() return gPet and gPet.breed or "" end

-- Money, for the score area and the store.
function PrivateGetPlayerMoney() return gPet and gPet.money or 0 end
function PrivateSetPlayerMoney(amount)
    if gPet then gPet.money = math.max(0, math.floor(tonumber(amount) or 0)) end
end
GetPlayerMoney = GetPlayerMoney or PrivateGetPlayerMoney
SetPlayerMoney = SetPlayerMoney or PrivateSetPlayerMoney

-- The save's file name from the pet's name: letters, digits and '-' stand
-- as they are; every other byte becomes '_' and its two hex digits, so no
-- name reaches outside the save folder or needs quoting, and two names
-- never share a file.
function PetSaveFileName(name)
    local safe = string.gsub(name or "", "[^%w%-]", function(c)
        return string.format("_%02X", string.byte(c))
    end)
    if safe == "" then safe = "_" end
    return PET_SAVE_PREFIX .. safe .. ".sav"
end

-- True for a save or its backup directly in the save folder: only such a
-- path is ever loaded from the options or written to.
function IsPetSavePath(path)
    if type(path) ~= "string" or string.sub(path, 1, #PET_SAVE_PREFIX) ~= PET_SAVE_PREFIX then return false end
    local file = string.sub(path, #PET_SAVE_PREFIX + 1)
    if string.find(file, "[/\\%c]") or string.find(file, "%.%.") then return false end
    return string.match(file, "^.+%.sav$") ~= nil or string.match(file, "^.+%.sav%.bak$") ~= nil
end

-- The save a backup belongs to; a save is its own.
function PetSaveOf(path)
    return (string.gsub(path, "%.bak$", ""))
end

-- Whether a pet of this name is saved already, and where.
function SavedPetNamed(name)
    local path = PetSaveFileName(CleanPetName(name))
    if QorFileExists(path) then return path end
    return nil
end

local function WriteList(o, section, list)
    o:SetInt(section, "Count", #list)
    for i, value in ipairs(list) do o:SetString(section, "Item" .. i, tostring(value)) end
end

local function ReadList(o, section)
    local list = {}
    local count = o:GetInt(section, "Count", 0)
    for i = 1, math.min(count, 1000) do
        local value = o:GetString(section, "Item" .. i, "")
        if value ~= "" then list[#list + 1] = value end
    end
    return list
end

-- Writes the pet back to the file it came from (a new pet: the file of its
-- name) and remembers it as the last pet; returns the path, or nil when
-- there is no pet or the file could not be written (the engine has told the
-- player so, naming the pet).
function SavePet()
    if not gPet then return nil end
    local path = gPet.file or PetSaveFileName(gPet.name)
    local o = CxOptions()
    o:Create(path)
    o:KeepBackup(true)
    o:SetSubject(gPet.name)
    o:SetString("Pet", "Breed", gPet.breed)
    o:SetString("Pet", "Name", gPet.name)
    o:SetInt("Pet", "Money", math.floor(gPet.money))
    for _, need in ipairs(NEED_NAMES) do
        o:SetFloat("Needs", need, gPet.needs[need] or 0)
    end
    WriteList(o, "Tricks", gPet.tricks)
    local items = {}
    for _, entry in ipairs(gPet.inventory) do items[#items + 1] = entry.tab .. "," .. entry.item end
    WriteList(o, "Inventory", items)
    WriteList(o, "Photos", gPet.photos)
    o:SetInt("Pet", "Saved", QorGetTimeSeconds and QorGetTimeSeconds() or 0)
    -- The save folder is made by the game at its start; a first save from
    -- anywhere else must not fail for want of it.
    if QorFileCreateDirectory then QorFileCreateDirectory("<AppData>") end
    if o:Save() ~= 0 then return nil end
    gPet.file = path
    if qor and qor.options then
        qor.options:SetString("Tolu", "LastPet", path)
        qor.options:Save()
    end
    gszLoadPet = path
    return path
end

local function Clamp(value, low, high) return math.max(low, math.min(high, value)) end

-- A save's breed, name and open options, or nil and why it is damaged: a
-- file that cannot be read, a breed we do not keep or no name.
function ReadPetSave(path)
    if not IsPetSavePath(path) or not QorFileExists(path) then return nil, "missing" end
    local o = CxOptions()
    if o:Open(path) ~= 0 then return nil, "unreadable" end
    local breed = o:GetString("Pet", "Breed", "")
    local name = CleanPetName(o:GetString("Pet", "Name", ""))
    if not IsBreed(breed) then return nil, "unknown breed " .. breed end
    if name == "" then return nil, "no name" end
    return { breed = breed, name = name, options = o }
end

-- Makes the pet of a save again; false (and the current pet kept) when the
-- save is missing or damaged.  Values a truncated save lacks are a new
-- pet's; values out of range (a hand-edited file) are brought in range.
function LoadPet(path)
    local save, why = ReadPetSave(path)
    if not save then
        if type(path) == "string" and why ~= "missing" then print("LoadPet: " .. path .. " is damaged: " .. why) end
        return false
    end
    local o = save.options
    if not NewPet(save.breed) or not gPet then return false end
    gPet.name = save.name
    gPet.file = PetSaveOf(path)
    gPet.money = math.max(0, o:GetInt("Pet", "Money", gPet.money))
    for _, need in ipairs(NEED_NAMES) do
        local value = o:GetFloat("Needs", need, gPet.needs[need])
        if value ~= value then value = gPet.needs[need] end   -- NaN
        gPet.needs[need] = Clamp(value, 0, 100)
    end
    gPet.tricks = ReadList(o, "Tricks")
    gPet.inventory = {}
    for _, entry in ipairs(ReadList(o, "Inventory")) do
        local tab, item = string.match(entry, "^([^,]*),(.*)$")
        if tab then gPet.inventory[#gPet.inventory + 1] = { tab = tab, item = item } end
    end
    gPet.photos = ReadList(o, "Photos")
    o:Close()
    gszLoadPet = gPet.file
    if qor and qor.options then qor.options:SetString("Tolu", "LastPet", gPet.file) end
    return true
end

-- The pet the house should show when none is registered: the one the load
-- menu chose, the one asked for at start, or the last one played.
function PetToLoad(room)
    if room and type(room.selected_pet) == "string" and room.selected_pet ~= "" then return room.selected_pet end
    if type(gszLoadPet) == "string" and gszLoadPet ~= "" then return gszLoadPet end
    if qor and qor.options then
        local last = qor.options:GetString("Tolu", "LastPet", "")
        if IsPetSavePath(last) then return last end
    end
    return nil
end

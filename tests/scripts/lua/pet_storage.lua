-- The pet's keeping: a new pet of each breed, a save and a load that give
-- back everything, names that must not break the file or its name.
gScratchName = "pet_storage"
dofile("support/standins.lua")
dofile("Pets/StorageFunc.lua")

-- Every breed makes a registered pet with its own coat and every clip the
-- menu rooms and the turn events ask for.
for _, breed in ipairs(gBreeds) do
    ClearCalls()
    local made = NewPet(breed)
    assert(made == pet and gRegistered == pet, breed)
    assert(gszBreed == "PETS/cat_" .. breed .. ".lua")
    assert(pet.texture == "generated/cat/cat_" .. breed .. ".tga", pet.texture)
    assert(pet.anims.SitIdle and pet.anims.TurnNinetyLeft and pet.anims.TurnNinetyRight, breed)
    for name, file in pairs(pet.anims) do
        assert(QorFileExists(file), name .. " -> missing clip " .. file)
    end
    assert(GetPetBreed() == breed and gPet.needs.hunger ~= nil)
end
-- Making a new pet unloads the one before.
local previous = pet
NewPet("Abyssinian")
assert(previous.unloaded and not pet.unloaded)
-- An unknown breed still gives a pet, never nothing.
assert(NewPet("Sphinx") ~= nil and GetPetBreed() == "Bengal")

-- Save then load: name, breed, money, needs, tricks, inventory, photos.
NewPet("Snowpoint")
SetPetName("Mittens")
gPet.money = 321
gPet.needs = { hunger = 12.5, energy = 77, fun = 3, affection = 99, cleanliness = 41.25 }
gPet.tricks = {"Sit", "Wave"}
gPet.inventory = { { tab = "Toys", item = "Ball" }, { tab = "Food", item = "Treat, large" } }
gPet.photos = {"<AppData>photo1.qor"}
local path = SavePet()
assert(path == "<AppData>pet_Mittens.sav", path)
assert(QorFileExists(path))
assert(qor.options:GetString("Tolu", "LastPet") == path)
-- The load menu reads these keys itself.
local o = CxOptions()
assert(o:Open(path) == 0)
assert(o:GetString("Pet", "Breed") == "Snowpoint" and o:GetString("Pet", "Name") == "Mittens")
assert(o:GetInt("Pet", "Money", 0) == 321)

UnLoadPet()
assert(pet == nil and gPet == nil and gRegistered == nil and GetPetName() == "")
assert(LoadPet(path) == true)
assert(gRegistered == pet and GetPetName() == "Mittens" and GetPetBreed() == "Snowpoint")
assert(gPet.money == 321)
for need, value in pairs({ hunger = 12.5, energy = 77, fun = 3, affection = 99, cleanliness = 41.25 }) do
    assert(math.abs(gPet.needs[need] - value) < 1e-3, need .. " " .. gPet.needs[need])
end
assert(#gPet.tricks == 2 and gPet.tricks[2] == "Wave")
assert(#gPet.inventory == 2 and gPet.inventory[2].tab == "Food" and gPet.inventory[2].item == "Treat, large")
assert(gPet.photos[1] == "<AppData>photo1.qor")

-- A missing save loads nothing and keeps the current pet.
assert(LoadPet("<AppData>pet_nobody.sav") == false and GetPetName() == "Mittens")
assert(LoadPet(nil) == false)

-- Names with quotes, slashes, dots and a comment sign: the file stays in the
-- save folder under a name of safe characters, and the name comes back.
local awkward = { [[O'Malley "the cat"]], "../../etc/passwd", [[back\slash]], "a_b", "a b", "semi;colon" }
local seen = {}
for _, name in ipairs(awkward) do
    NewPet("Bengal")
    SetPetName(name)
    local saved = SavePet()
    assert(saved, name)
    local file = string.sub(saved, #"<AppData>" + 1)
    assert(string.match(file, "^pet_[%w%-_]+%.sav$"), file)
    assert(not seen[saved], "two names share " .. saved)
    seen[saved] = true
    assert(LoadPet(saved) and GetPetName() == CleanPetName(name), name .. " -> " .. GetPetName())
end
-- What an options file cannot hold is dropped from a name, nothing else.
assert(CleanPetName("semi;colon") == "semicolon")
assert(CleanPetName("  two\nlines\r ") == "twolines")
assert(#CleanPetName(string.rep("x", 100)) == PET_NAME_MAX)
-- "a_b" and "a b" would collide if unsafe bytes were only replaced.
assert(PetSaveFileName("a_b") ~= PetSaveFileName("a b"))

-- A hand-edited save with out-of-range values loads in range.
local bad = CxOptions()
bad:Create("<AppData>pet_bad.sav")
bad:SetString("Pet", "Breed", "Bengal")
bad:SetString("Pet", "Name", "Bad")
bad:SetInt("Pet", "Money", -50)
bad:SetString("Needs", "hunger", "250")
bad:SetString("Needs", "fun", "-7")
bad:SetInt("Tricks", "Count", 100000)
assert(bad:Save() == 0)
assert(LoadPet("<AppData>pet_bad.sav"))
assert(GetPetBreed() == "Bengal" and gPet.money == 0 and gPet.needs.hunger == 100 and gPet.needs.fun == 0)
assert(#gPet.tricks == 0)


-- Saves that cannot be what they claim load nothing and keep the current
-- pet: they used to load as a nameless $0 Bengal.
local function WriteRaw(file, text)
    local f = CxOptions()
    f:Create("<AppData>" .. file)
    for line in string.gmatch(text, "[^\n]+") do
        local section, key, value = string.match(line, "^(%w+)%.(%w+)=(.*)$")
        f:SetString(section, key, value)
    end
    assert(f:Save() == 0)
end
WriteRaw("pet_sphinx.sav", "Pet.Breed=Sphinx\nPet.Name=Sphinx\nPet.Money=5")
WriteRaw("pet_noname.sav", "Pet.Breed=Bengal\nPet.Money=5")
WriteRaw("pet_empty.sav", "Other.Key=1")
for _, file in ipairs({"pet_sphinx.sav", "pet_noname.sav", "pet_empty.sav"}) do
    assert(LoadPet("<AppData>" .. file) == false, file)
    assert(GetPetName() == "Bad", file)
end
-- A truncated save takes a new pet's values for what it lacks.
WriteRaw("pet_short.sav", "Pet.Breed=Abyssinian\nPet.Name=Short")
assert(LoadPet("<AppData>pet_short.sav"))
assert(gPet.money == 100 and gPet.needs.energy == NewPetState("Abyssinian").needs.energy)

-- A loaded pet goes back to the file it came from, even when its name was
-- cut on loading: a second file would list the pet twice.
WriteRaw("pet_long.sav", "Pet.Breed=Bengal\nPet.Name=" .. string.rep("L", 40) .. "\nPet.Money=3")
assert(LoadPet("<AppData>pet_long.sav"))
assert(SavePet() == "<AppData>pet_long.sav")
assert(not QorFileExists(PetSaveFileName(GetPetName())))

-- Every save keeps the one before beside it; when the save is damaged its
-- backup loads, and the next save goes back to the save's own name.
gPet.money = 4
SavePet()
local before = CxOptions()
assert(before:Open("<AppData>pet_long.sav.bak") == 0 and before:GetInt("Pet", "Money", 0) == 3)
WriteRaw("pet_long.sav", "Pet.Breed=Garbage")
assert(LoadPet("<AppData>pet_long.sav") == false)
assert(LoadPet("<AppData>pet_long.sav.bak") and gPet.money == 3)
assert(SavePet() == "<AppData>pet_long.sav")

-- Only a save in the save folder is taken from the options as the last pet.
gszLoadPet = nil
for _, elsewhere in ipairs({"/etc/passwd", "<Data>Pets/StorageFunc.lua", "<AppData>../pet_x.sav",
                            "<AppData>sub/pet_x.sav", "<AppData>options.ini", "pet_x.sav"}) do
    qor.options:SetString("Tolu", "LastPet", elsewhere)
    assert(PetToLoad(nil) == nil, elsewhere)
    assert(LoadPet(elsewhere) == false, elsewhere)
end
qor.options:SetString("Tolu", "LastPet", "<AppData>pet_long.sav")
assert(PetToLoad(nil) == "<AppData>pet_long.sav")

-- The kennel asks before a kitten takes a saved pet's name.
assert(SavedPetNamed("Mittens") == "<AppData>pet_Mittens.sav" and SavedPetNamed(" Mittens ") ~= nil)
assert(SavedPetNamed("Nobody") == nil)

UnLoadPet()
RemoveScratch()
print("pet storage: ok")

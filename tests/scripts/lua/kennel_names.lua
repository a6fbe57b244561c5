-- The kennel's name page on the shipped scripts: a kitten given the name of
-- a saved pet used to take that pet's save without a word.
gScratchName = "kennel_names"
dofile("support/standins.lua")
gLanguage = "English"
dofile("language.lua")
dofile("Kennel/Kennel2.lua")

local typed, answer, asked, went = "", 1, nil, nil
Room.name_edit = { GetString = function() return typed end, SetActive = function() end }
function DoYesNoDialog(text) asked = text; return answer end
function DoOkDialog(text) asked = text end
function GotoRoom(name) went = name end
local function Accept(name, yes)
    typed, answer, asked, went = name, yes and 1 or 0, nil, nil
    AcceptName()
end

NewPet("Bengal")
SetPetName("Tigger")
gPet.money = 555
assert(SavePet())
NewPet("Snowpoint")   -- the next kitten

-- "No" keeps the first pet and the page; "yes" goes on with the name.
Accept("  Tigger ", false)
assert(asked == "There is already a cat named Tigger. Replace it?", tostring(asked))
assert(went == nil and GetPetName() == "")
local first = CxOptions()
assert(first:Open(PetSaveFileName("Tigger")) == 0 and first:GetInt("Pet", "Money", 0) == 555)
Accept("Tigger", true)
assert(went == "Kennel3" and GetPetName() == "Tigger")
-- A name no pet has goes on without a question.
Accept("Felix", false)
assert(asked == nil and went == "Kennel3" and GetPetName() == "Felix")

UnLoadPet()
RemoveScratch()
print("kennel names: ok")

-- The pet's mind as the game and the rooms know it: the global `PetAI`.
-- The mind itself is Pets/Mind/Mind.lua, one per cat; this facade keeps the
-- current cat's and hands every call to it.  Its names:
--   PET_STATES, CUR_STATE       the states the rooms see, and the current one
--   tThinkFunc.StartUp/Tick/ChangeState/Reset/Forget/UpdateState
--   TalentShow, tCurTrickOfTheDay
--   IsAsleep(), Mode(), Now()   what the house asks of the mind
--   the calls below (reactions, care, walks) that the house makes
-- Any other field read from PetAI is the current mind's (activity, clip,
-- mode...), and one written to it goes to that mind: the end-to-end walks
-- and the tests read and hold the cat that way.
--
-- The host the mind reaches is the game's globals: besides the engine's
-- functions it reads `pet` (the body), `gPet` (the kept pet and its
-- needs), `gPetBreedInfo` (its breed's data), `toy` (the toy in play),
-- `gHouseRoom` (the layout of the room shown), `Room` and PET_EVENT_NAME.
-- A mind is made for each new pet (a new `pet`), so nothing of one cat's
-- moment passes to the next.

local Mind = require("Pets.Mind.Mind")
local Words = require("Pets.Mind.Words")

local M = {}
local current

-- The house's clock goes on across pets: a new mind starts at the time
-- the last one had.
local function Current()
    if not current or current.pet ~= pet then
        local clock = current and current.now
        current = Mind.new(pet, gPetBreedInfo, _G)
        if clock then current:Advance(clock) end
    end
    return current
end

M.PET_STATES = Mind.STATES

-- The calls the house makes (and the tests, for the walks and choices),
-- each the current mind's.
for _, name in ipairs({
    "PathTo", "ClearOfFurniture", "KeepOnFloor", "RandomSpot", "InSight", "IntoSight",
    "WalkTo", "FaceTowards", "Choose", "StartActivity", "GoAndDo", "WakeUp",
    "OnStartPetting", "OnEndPetting", "OnPokePet", "OnPushPet", "Sprayed",
    "EatTreat", "GoToTreat", "SetMode", "IsAsleep", "Now",
}) do
    M[name] = function(...)
        local mind = Current()
        return mind[name](mind, ...)
    end
end
function M.Mode() return Current().mode end

function M.NeedsText() return Words.NeedsText(gPet) end
function M.DoingText() return Words.DoingText(gPet, Current()) end

M.tThinkFunc = {
    Tick = function(ms) Current():Tick(ms) end,
    StartUp = function() Current():StartUp() end,
    UpdateState = function() return Current():UpdateState() end,
    ChangeState = function(state) Current():ChangeState(state) end,
    -- A room change: the cat starts afresh in the new room.
    Reset = function() Current():Settle() end,
    -- The house is left or the pet goes.
    Forget = function()
        Current():Settle()
        if Room and Room.tTweakBone then Room.tTweakBone.on = 0 end
    end,
}

-- Later features ask for these; harmless until they exist.
M.tCurTrickOfTheDay = { ProcessUpdate = function() end }
M.TalentShow = { GetHighestTalentShowLevel = function() return 0 end }

setmetatable(M, {
    __index = function(_, key)
        local value = Current()[key]
        if type(value) ~= "function" then return value end
    end,
    __newindex = function(_, key, value) Current()[key] = value end,
})

PetAI = M
return M

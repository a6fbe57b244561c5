-- The mind's choices on their own: named cases of needs and temperament
-- and what they must make the cat prefer, and a mind run over stand-ins
-- for the host alone, with no game globals.
NewFileSystem("<Data>", "../../../data")
require("COMMON.globals")
local Activities = require("Pets.Mind.Activities")
local Mind = require("Pets.Mind.Mind")
local chance = globals.AI.RANDOM_WEIGHT

-- A mind as the scores see it: a temperament of 0.5 throughout, a room
-- with bowls, far from the player, no toy down, not just woken.
local function Situation(t)
    local s = {
        Temperament = function(_, key) return (t.temperament or {})[key] or 0.5 end,
        Layout = function() return { bowls = (t.bowls ~= false) and {} or nil } end,
        NearPlayer = function() return t.near or false end,
        ToyOnFloor = function() return t.toy ~= nil end,
        ToyLike = function() return t.toy or 0.5 end,
        host = { toy = { GetName = function() return "Ball" end } },
        justWoke = t.woke or false,
    }
    return s
end
local function Scores(t)
    local needs = { hunger = 30, energy = 80, fun = 60, affection = 50, cleanliness = 90 }
    for k, v in pairs(t.needs or {}) do needs[k] = v end
    local out, mind = {}, Situation(t)
    for name, activity in pairs(Activities) do out[name] = activity.score(mind, needs) end
    return out
end
-- Whether `name` wins whatever chance adds to the others.
local function Certain(scores, name)
    for other, score in pairs(scores) do
        if other ~= name and score and score + chance >= scores[name] then return false, other end
    end
    return true
end

local cases = {
    { "a starving cat eats", { needs = { hunger = 95 } }, "EAT" },
    { "an exhausted cat sleeps", { needs = { energy = 5 } }, "SLEEP" },
    { "a cat just woken stretches", { woke = true }, "STRETCH" },
    { "a lonely, sociable cat comes to the player",
      { needs = { affection = 0 }, temperament = { sociability = 1 } }, "COME" },
    { "a bored, lively cat plays with a ball it loves",
      { needs = { fun = 0 }, temperament = { activity = 1 }, toy = 1 }, "PLAY" },
}
for _, case in ipairs(cases) do
    local scores = Scores(case[2])
    local certain, rival = Certain(scores, case[3])
    assert(certain, case[1] .. ": " .. tostring(rival) .. " " .. tostring(scores[rival])
                    .. " vs " .. tostring(scores[case[3]]))
end

-- What cannot be done here is never chosen, and what is not wanted scores
-- nothing: no bowls, no ball on the floor, the player already near, a cat
-- neither tired nor hungry.
local scores = Scores({ bowls = false, near = true })
assert(scores.EAT == nil and scores.DRINK == nil and scores.PLAY == nil and scores.COME == 0)
assert(Scores({ needs = { hunger = 30 } }).EAT == 0, "not hungry: no meal")
scores = Scores({ needs = { energy = 90 } })
assert(scores.SLEEP < scores.SIT, "a rested cat sits rather than sleeps")
-- Temperament tips the balance: a lazy cat sits more than a lively one,
-- a tidy one grooms more than a careless one.
assert(Scores({ temperament = { activity = 0 } }).SIT > Scores({ temperament = { activity = 1 } }).SIT)
assert(Scores({ needs = { cleanliness = 40 }, temperament = { tidiness = 1 } }).GROOM
       > Scores({ needs = { cleanliness = 40 }, temperament = { tidiness = 0 } }).GROOM)

-- A mind over stand-ins for the host alone.  The body stays put and plays
-- what it is told; the host has no sound, events or camera.
local function Body()
    local body = { played = {} }
    function body:GetPosition() return 0, 0, 0 end
    function body:SetPosition() end
    function body:GetForwardVector() return 0, 0, -1 end
    function body:GetChannel() return 1 end
    function body:BlendOutAll() end
    function body:BlendIn(name) self.played[#self.played + 1] = name end
    return body
end
local function Host()
    return { gPet = { needs = { hunger = 30, energy = 5, fun = 60, affection = 50, cleanliness = 90 } },
             Room = {}, gHouseRoom = { walk = {-2, -2, 2, 2}, boxes = {}, player = {0, 1} } }
end
local breed = { temperament = {}, likes = { toys = {} } }
local host = Host()
local mind = Mind.new(Body(), breed, host)
mind:StartUp()
mind:Tick(1000)
assert(mind.activity == "SIT" and host.Room.m_bAttentionMode == true, "it sits near the player")
-- Tired, it chooses sleep once the sitting has had its time, and sleeps
-- on while tired; energy comes back meanwhile.
for ms = 1100, 20000, 100 do mind:Tick(ms) end
assert(mind:IsAsleep() and host.gPet.needs.energy > 5, tostring(mind.activity))
-- Woken rested, it reacts, and its next choice is the stretch.
host.gPet.needs.energy = 90
mind:WakeUp()
assert(mind.activity == "REACT" and mind.clip == "WakeUp")
for ms = 20100, 22000, 100 do mind:Tick(ms) end
assert(mind.activity == "STRETCH", tostring(mind.activity))

RemoveFileSystem("<Data>")
print("mind choices: ok")

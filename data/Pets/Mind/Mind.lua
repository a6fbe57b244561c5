-- One cat's mind.  Needs drift with time and with care; every so often the
-- cat weighs its needs against its temperament (with a little chance) and
-- picks something to do (Pets/Mind/Activities.lua), which it keeps for a
-- while; the room's callbacks interrupt that with reactions to the player
-- (Pets/Mind/Reactions.lua).  Everything is driven by the house's tick
-- (mind:Tick with the house clock in ms).
--
-- Mind.new(pet, breed, host): `pet` is the cat's body (nil: no cat yet),
-- `breed` its temperament and likes, `host` what the game gives the
-- scripts (the globals in the game, stand-ins in tests): sounds, events,
-- the camera, the kept pet `gPet` with its needs, the toy in play, the
-- room and its layout `gHouseRoom`.  A new pet gets a new mind, so nothing
-- of the last cat's moment carries over.
--
-- Needs run 0..100: hunger grows as the cat gets hungry, the others (energy,
-- fun, affection, cleanliness) are how well off it is.

local Paths = require("Pets.Mind.Paths")
local Sight = require("Pets.Mind.Sight")
local Activities = require("Pets.Mind.Activities")
local Reactions = require("Pets.Mind.Reactions")

local M = {}
local Mind = {}
Mind.__index = Mind
for name, method in pairs(Reactions) do Mind[name] = method end

-- The states the rooms see (PetAI.CUR_STATE).
M.STATES = {
    IDLE = 1, WANDER = 2, SIT = 3, LIE = 4, SLEEP = 5, GROOM = 6, EAT = 7, DRINK = 8,
    PLAY = 9, COME = 10, STRETCH = 11, YAWN = 12, REACT = 13, CHASE = 14, EAT_TREAT = 15,
    ATTENTION_MODE = 20, BATHTUB_MODE = 21, BRUSHING_MODE = 22, TALENT_SHOW = 23,
}
local S = M.STATES

local SOUNDS = "generated/Sounds/"

-- A plain room, for a mind asked before the house shows one.
local PLAIN_ROOM = {
    walk = {-2.0, -2.0, 2.0, 2.0}, view = {-2.0, -2.0, 2.0, 1.0}, boxes = {},
    player = {0.0, 0.8}, bowls = nil,
}

local function Clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end
local Distance = Paths.Distance

function M.new(pet, breed, host)
    local self = setmetatable({ pet = pet, breed = breed, host = host }, Mind)
    self.camera = Sight.HostCamera(host)
    self.now = nil               -- the house clock at the last tick (ms)
    self.clip = nil              -- the clip last played
    self.justWoke = false        -- a stretch is due
    self.reactUntil = nil        -- the reaction in play ends then
    self.activityStarted = nil
    self:Settle()
    return self
end

-- What the cat is about in the room it is shown in: nothing yet.  A room
-- change (and leaving the house) settles the mind; the clock, the clip
-- and a waking stay with the cat.
function Mind:Settle()
    self.activity = nil          -- the chosen activity's name, or REACT, CHASE, FLEE...
    self.activityUntil = 0       -- when it has had its time (ms)
    self.walk = nil              -- the walk under way: goal, onArrive, giveUp
    self.petting = nil           -- the stroke under way: part, like, tool, annoyAt
    self.slide = nil             -- a push's slide over the floor
    self.chase = nil             -- the ball: watching, bats
    self.batAt, self.fleeAt = nil, nil
    self.lather = 0              -- shampoo strokes the shower will rinse
    self.mode = nil              -- the tool in hand, or TALENT
    self.next = nil              -- the clip to hold once sitting (lying) down is done
    self.eating = nil            -- "meal" or "drink" once at the bowl
    self.battedBall = false      -- the ball in flight is the script's to move
    self.CUR_STATE = S.IDLE
end

-- ------------------------------------------------------------- small things

function Mind:Now() return self.now or 0 end
function Mind:Layout() return self.host.gHouseRoom or PLAIN_ROOM end
function Mind:Needs() return self.host.gPet.needs end

function Mind:Temperament(key)
    return (self.breed and self.breed.temperament[key]) or globals.AI.TEMPERAMENT
end
function Mind:Like(key)
    local likes = self.breed and self.breed.likes or {}
    return likes[key] or 0
end
function Mind:ToyLike(name)
    local toys = self.breed and self.breed.likes.toys or {}
    return toys[name] or globals.AI.TOY_LIKE
end

function Mind:Sound(name)
    if self.host.PlaySound then self.host.PlaySound(SOUNDS .. name) end
end

function Mind:Change(need, amount)
    local kept = self.host.gPet
    if not kept then return end
    kept.needs[need] = Clamp((kept.needs[need] or 0) + amount, 0, 100)
end

function Mind:Event(text)
    if self.host.DoEvent then self.host.DoEvent(self.host.PET_EVENT_NAME .. "." .. text, self.pet:GetChannel()) end
end

function Mind:IsAsleep() return self.activity == "SLEEP" end

-- ------------------------------------------------------------- the body

function Mind:PlayClip(name, loops)
    if not self.pet then return end
    local blend = globals.AI.CLIP_BLEND
    self.pet:BlendOutAll(blend, -1)
    self.pet:BlendIn(name, blend, loops or 0, 0)
    self.clip = name
end

function Mind:StopMoving()
    if self.pet and self.host.FlushChannel then self.host.FlushChannel(self.pet:GetChannel()) end
    self.walk = nil
end

function Mind:PetXZ()
    local x, _, z = self.pet:GetPosition()
    return x, z
end

-- The rooms' geometry, seen from this mind's room and camera.
function Mind:InSight(x, z) return Sight.InSight(self.camera, x, z) end
function Mind:IntoSight(x, z) return Sight.IntoSight(self.camera, x, z) end
function Mind:PathTo(sx, sz, gx, gz) return Paths.PathTo(self:Layout(), sx, sz, gx, gz) end
function Mind:KeepOnFloor(x, z) return Paths.KeepOnFloor(self:Layout(), x, z) end
function Mind:ClearOfFurniture(x, z)
    return Paths.ClearOfFurniture(self:Layout(), x, z, function(px, pz) return self:InSight(px, pz) end)
end
function Mind:RandomSpot()
    return Paths.RandomSpot(self:Layout(), function(x, z) return self:InSight(x, z) end)
end
function Mind:PushDirection(direction) return Sight.PushDirection(self.camera, direction) end
function Mind:StumbleClip(dx, dz)
    local fx, _, fz = self.pet:GetForwardVector()
    return Sight.StumbleClip(fx, fz, dx, dz)
end

-- Walks to (x, z) on the floor with the host's walk event, round the
-- furniture; `onArrive` runs once the cat is there, or once the walk has
-- had its time.
function Mind:WalkTo(x, z, gait, endClip, onArrive)
    local ai = globals.AI
    local speed = ({ Walk = ai.WALK_SPEED, Trot = ai.TROT_SPEED, Run = ai.RUN_SPEED })[gait] or ai.WALK_SPEED
    x, z = self:ClearOfFurniture(x, z)
    local px, pz = self:PetXZ()
    if Distance(px, pz, x, z) < ai.CLOSE_ENOUGH then
        if onArrive then onArrive() end
        return
    end
    self:StopMoving()
    local path, length, lx, lz = self:PathTo(px, pz, x, z), 0, px, pz
    local points = {}
    for i, p in ipairs(path) do
        -- A corner given twice holds the walk's curve close to it, so the
        -- cat does not cut across the furniture it goes round.
        local point = string.format("%.3f,%.3f,%.3f", p[1], 0.0, p[2])
        points[#points + 1] = point
        if i < #path then points[#points + 1] = point end
        length = length + Distance(lx, lz, p[1], p[2])
        lx, lz = p[1], p[2]
    end
    self:Event(string.format("WalkToPosition(%s,%s,%d,%.3f,%s)", gait, endClip, ai.WALK_SAMPLES, speed,
                             table.concat(points, ",")))
    -- the turn first, then the path: give it a generous time
    self.walk = { x = x, z = z, onArrive = onArrive, giveUp = self:Now() + (length / speed + ai.WALK_SLACK) * 1000 }
    self.clip = gait
end

-- Turns the cat at once toward (x, z): the pet's own turn where there is
-- one, else a turn about y checked against the forward it gives.
function Mind:FaceTowards(x, z)
    local pet = self.pet
    if not pet then return end
    if pet.FacePoint then pet:FacePoint(x, 0, z) return end
    if not pet.GetForwardVector or not pet.RotateXZ then return end
    local px, pz = self:PetXZ()
    local dx, dz = x - px, z - pz
    local fx, _, fz = pet:GetForwardVector()
    if dx * dx + dz * dz < 1e-8 or fx * fx + fz * fz < 1e-8 then return end
    local angle = math.atan2(fx * dz - fz * dx, fx * dx + fz * dz)
    pet:RotateXZ(angle)
    local gx, _, gz = pet:GetForwardVector()
    if gx * dx + gz * dz < fx * dx + fz * dz then pet:RotateXZ(-2 * angle) end
end

function Mind:WalkDone()
    local walk = self.walk
    if not walk then return true end
    local px, pz = self:PetXZ()
    local arrived = Distance(px, pz, walk.x, walk.z) < globals.AI.CLOSE_ENOUGH
    local idle = self.host.IsChannelEmpty and self.host.IsChannelEmpty(self.pet:GetChannel())
    if arrived or idle or self:Now() >= walk.giveUp then
        self.walk = nil
        if walk.onArrive then walk.onArrive() end
        return true
    end
    return false
end

function Mind:NearPlayer()
    local player = self:Layout().player
    local px, pz = self:PetXZ()
    return Distance(px, pz, player[1], player[2]) <= globals.AI.ATTENTION_RADIUS
end

-- ------------------------------------------------------------- choices

-- Weighs every activity; the highest score with chance added wins.
function Mind:Choose()
    local needs = self:Needs()
    local best, bestScore = "IDLE", -1
    local chance = globals.AI.RANDOM_WEIGHT
    for name, activity in pairs(Activities) do
        local score = activity.score(self, needs)
        if score and name ~= self.activity then
            score = score + math.random() * chance
            if score > bestScore then best, bestScore = name, score end
        end
    end
    return best
end

local function Hold(name) return globals.AI.HOLD[name] or globals.AI.HOLD_OTHER end

-- The activity starts now and ends in `seconds`.
function Mind:Begin(name, seconds)
    self.activity = name
    self.eating = nil
    self.next = nil
    self.activityStarted = self:Now()
    self.activityUntil = self:Now() + seconds * 1000
end

function Mind:StartActivity(name)
    local activity = Activities[name]
    local hold = Hold(name)
    self:Begin(name, hold[1] + math.random() * (hold[2] - hold[1]))
    self:StopMoving()
    if activity.start then activity.start(self) else self:PlayClip(activity.clip, 0) end
end

-- Takes up an activity at a spot: walks there (at the gait given, else a
-- walk), then plays its clip.
function Mind:GoAndDo(name, x, z, clip, gait)
    if self:IsAsleep() then self:WakeUp() return end
    self:Begin(name, Hold(name)[2])
    self:WalkTo(x, z, gait or "Walk", clip, function() self:PlayClip(clip, 0) end)
end

-- ------------------------------------------------------------- reactions

-- A reaction takes over from the activity for a moment; afterwards the cat
-- chooses again.
function Mind:React(clip, seconds, sound, loops)
    self:StopMoving()
    self:PlayClip(clip, loops or 1)
    if sound then self:Sound(sound) end
    self.activity = "REACT"
    self.eating = nil
    self.next = nil
    self.reactUntil = self:Now() + seconds * 1000
    self.activityUntil = self.reactUntil
end

function Mind:WakeUp()
    if not self:IsAsleep() then return end
    self.justWoke = true
    self:React("WakeUp", globals.AI.REACT.WakeUp, "meow_happy.wav")
end

-- ------------------------------------------------------------- modes

function Mind:SetMode(mode)
    self.mode = mode
    self:UpdateState()
end

-- The state the rooms see: the care modes and the talent show first, then
-- "attention" while the cat is awake and near the player, else what it
-- is doing.
function Mind:UpdateState()
    local mode = self.mode
    if mode == "TALENT" then self.CUR_STATE = S.TALENT_SHOW
    elseif self:IsAsleep() then self.CUR_STATE = S.SLEEP
    elseif mode == "BATHTUB" or mode == "SHOWER" then self.CUR_STATE = S.BATHTUB_MODE
    elseif mode == "BRUSHING" then self.CUR_STATE = S.BRUSHING_MODE
    elseif mode == "SPRAY" or (self.pet and self:NearPlayer()) then self.CUR_STATE = S.ATTENTION_MODE
    else
        local activity = Activities[self.activity or "IDLE"]
        self.CUR_STATE = activity and S[activity.state] or S[self.activity] or S.IDLE
    end
    self.host.Room.m_bAttentionMode = (self.CUR_STATE == S.ATTENTION_MODE)
    return self.CUR_STATE
end

function Mind:ChangeState(state)
    if state == S.TALENT_SHOW then self:SetMode("TALENT")
    elseif state == S.BATHTUB_MODE then self:SetMode("BATHTUB")
    elseif state == S.BRUSHING_MODE then self:SetMode("BRUSHING")
    else self:SetMode(nil) end
end

-- ------------------------------------------------------------- the clock

-- Moves the clock to `ms`; the seconds passed, at most DT_MAX.  A clock
-- that went back is a new one (another visit to the house): what was
-- timed on the old one is due now.
function Mind:Advance(ms)
    local last = self.now or ms
    self.now = ms
    if ms < last then
        self.activityUntil, self.reactUntil, self.activityStarted = ms, nil, ms
        if self.walk then self.walk.giveUp = ms end
        if self.batAt then self.batAt = ms end
        last = ms
    end
    return Clamp((ms - last) / 1000, 0, globals.AI.DT_MAX)
end

function Mind:UpdateNeeds(dt)
    local rates = globals.NEEDS
    self:Change("hunger", rates.hunger_rate * dt)
    if self:IsAsleep() then self:Change("energy", rates.energy_sleep_rate * dt)
    else self:Change("energy", -rates.energy_awake_rate * dt) end
    self:Change("fun", -rates.fun_rate * dt)
    self:Change("affection", -rates.affection_rate * dt)
    self:Change("cleanliness", -rates.cleanliness_rate * dt)
    local petting = self.petting
    if petting and petting.tool == "hand" and petting.like > 0 then
        self:Change("affection", rates.petting_affection_per_second * petting.like * dt)
    end
    if self.activity == "CHASE" then self:Change("fun", rates.play_fun_per_second * dt) end
end

-- What was timed comes: the bat after the pounce, the run after a squirt.
function Mind:DueEvents(ms)
    if self.batAt and ms >= self.batAt then self:BatTheBall() end
    if self.fleeAt and ms >= self.fleeAt then self:RunOff() end
end

-- The activity goes on: the walk arrives, the pose after sitting (lying)
-- down is held, the activity does its part.
function Mind:KeepAt(ms, dt)
    if self.walk then self:WalkDone() end
    if self.next and not self.walk and ms - (self.activityStarted or ms) > globals.AI.SETTLE_CLIP * 1000 then
        self:PlayClip(self.next, 0)
        self.next = nil
    end
    local activity = Activities[self.activity or ""]
    if activity and activity.during then activity.during(self, dt) end
end

-- Chooses again once the choice has had its time and nothing is under way;
-- an activity a need holds (sleep while tired) goes on, up to OVERSTAY.
function Mind:ChooseWhenDue(ms)
    local activity = Activities[self.activity or ""]
    local holding = activity and activity.holdWhile and activity.holdWhile(self, self:Needs())
    local due = ms >= (self.activityUntil or 0)
    if due and not self.walk and not self.petting and not self.batAt and not self.fleeAt then
        if not holding or ms >= (self.activityUntil or 0) + globals.AI.OVERSTAY * 1000 then
            self:StartActivity(self:Choose())
        end
    end
end

function Mind:Tick(ms)
    if not self.pet or not self.host.gPet then return end
    local dt = self:Advance(ms)
    self:UpdateNeeds(dt)
    self:LosePatience(ms)
    self:Slide(dt)
    self:FollowTheBall(ms)
    self:DueEvents(ms)
    self:KeepAt(ms, dt)
    self:ChooseWhenDue(ms)
    self:UpdateState()
end

-- The house starts: the cat sits where it is, greets, and starts thinking.
function Mind:StartUp()
    if not self.pet or not self.host.gPet then return end
    if self.activity == nil then
        self:StartActivity("SIT")
        self:Sound("meow_happy.wav")
    end
    self:UpdateState()
end

return M

-- The cat's side of what the player does: strokes with the hand and the
-- care tools, pokes, pushes, the spray bottle, treats and the ball.  These
-- are methods of the mind (Pets/Mind/Mind.lua takes them in), with the
-- steps of its tick that follow up on them.

local Paths = require("Pets.Mind.Paths")

local M = {}

local Distance = Paths.Distance
-- A toy's physics state, as the host gives it.
local FLYING, RESTING = 1, 3

-- A ball (not a treat) lying shown on the floor.
function M:ToyOnFloor()
    local toy = self.host.toy
    if not toy or not toy.GetState then return false end
    if toy:GetName() == "Treat" then return false end
    return toy:GetState() == RESTING and toy:IsVisible() ~= 0
end

-- ------------------------------------------------------------- strokes and knocks

-- Bends the head (or neck) toward the hand that strokes it.
function M:LeanIn(part)
    local ai = globals.AI
    self.host.Room.tTweakBone = {
        on = 1, name = (part == "Chin") and "neck" or "head",
        axis = { x = 1, y = 0, z = 0 }, angle = (part == "Chin") and ai.LEAN_CHIN or ai.LEAN_HEAD,
        qav_factor = ai.LEAN_BLEND, qav_factor_min = ai.LEAN_BLEND_MIN, qav_factor_max = ai.LEAN_BLEND_MAX,
    }
end
function M:StopLeaning()
    local room = self.host.Room
    if room and room.tTweakBone then room.tTweakBone.on = 0 end
end

-- What a stroke on this part means to this cat, by the tool in hand.
function M:StrokeLike(part)
    if self.mode == "BRUSHING" then return self:Like("brushing"), "brush" end
    if self.mode == "BATHTUB" then return self:Like("bathing"), "bath" end
    if self.mode == "SHOWER" then return self:Like("bathing"), "shower" end
    return self:Like(part), "hand"
end

function M:OnStartPetting(part, changed)
    if self:IsAsleep() then self:WakeUp() return end
    local ai = globals.AI
    local like, tool = self:StrokeLike(part)
    local annoyDelay = ai.PET_ANNOY_DELAY * (ai.PATIENCE_BASE + self:Temperament("patience") * ai.PATIENCE)
                       * (1 + ai.LIKE * like)
    self.petting = { part = part, like = like, tool = tool, started = self:Now(),
                     annoyAt = (like <= 0) and self:Now() + annoyDelay * 1000 or nil }
    if tool == "brush" then self:Sound("brush_stroke.wav")
    elseif tool == "bath" or tool == "shower" then self:Sound("water_splash.wav") end
    if like > 0 then
        if not changed or self.clip ~= "Purr" then self:React("Purr", ai.REACT.HELD, nil, 0) end
        self:Sound("purr_loop.wav")
        if tool == "hand" and (part == "Head" or part == "Chin") then self:LeanIn(part) else self:StopLeaning() end
    elseif not changed then
        -- puts up with it for a while: still, ears back
        self:React("SitIdle", ai.REACT.HELD, nil, 0)
    end
end

function M:OnEndPetting(part, ms, changed)
    local petting = self.petting
    self.petting = nil
    self:StopLeaning()
    local rates = globals.NEEDS
    if petting and petting.tool == "brush" and petting.like > 0 then
        self:Change("cleanliness", rates.brush_per_stroke * petting.like)
    elseif petting and petting.tool == "bath" then
        -- clean, if not happy about it; the lather waits for the shower
        self:Change("cleanliness", rates.bath_per_stroke)
        self.lather = math.min((self.lather or 0) + 1, rates.lather_max)
    elseif petting and petting.tool == "shower" then
        self:Change("cleanliness", rates.shower_per_stroke + rates.rinse_per_lather * (self.lather or 0))
        self.lather = 0
    end
    local react = globals.AI.REACT
    if not changed and self.activity == "REACT" and self.reactUntil
       and self.reactUntil > self:Now() + react.SETTLE_IF_LONGER * 1000 then
        -- the stroke was the reaction: let it settle, then choose again
        self.reactUntil = self:Now() + react.SETTLE * 1000
        self.activityUntil = self.reactUntil
        if petting and petting.like > 0 then self:PlayClip("SitIdle", 0) end
    end
end

-- The spray bottle: a squirt of water.  The cat jumps, complains and runs
-- off to a spot away from the player; it likes the player less for it.
function M:Sprayed()
    local hiss = self:Like("bathing") < 0
    self:React("Startle", globals.AI.STARTLE_TIME, "water_splash.wav")
    self:Sound(hiss and "hiss.wav" or "meow_annoyed.wav")
    self:Change("affection", globals.NEEDS.spray_affection)
    self.fleeAt = self:Now() + globals.AI.STARTLE_TIME * 1000
end

function M:RunOff()
    self.fleeAt = nil
    local player = self:Layout().player
    local x, z = self:PetXZ()           -- where it stands, when no spot away is found
    local farthest
    for _ = 1, globals.AI.FLEE_TRIES do
        local sx, sz = self:RandomSpot()
        local d = sx and Distance(sx, sz, player[1], player[2])
        if d and (not farthest or d > farthest) then x, z, farthest = sx, sz, d end
    end
    self:GoAndDo("FLEE", x, z, "SitIdle", "Run")
end

-- With the bottle in hand the squirt comes with the click on the cat
-- (Room.OnClickedObject): a poke needs the press and the release on one
-- body part, and a squirt should not miss for a pose that shifted a little.
function M:OnPokePet(part)
    if self.mode == "SPRAY" then return end
    if self:IsAsleep() then self:WakeUp() return end
    self:React("Startle", globals.AI.STARTLE_TIME, "kitten_mew.wav")
    self:Change("affection", globals.NEEDS.poke_affection)
    -- looks at the pointer
    local host = self.host
    local x, y, z
    if host.MouseToToy then x, y, z = host.MouseToToy() end
    if not x and host.GetCameraPosition then x, y, z = host.GetCameraPosition() end
    if x then self:Event(string.format("FacePosition(%.3f,%.3f,%.3f,%.3f)", globals.AI.LOOK_TURN, x, y, z)) end
end

function M:OnPushPet(part, direction)
    if self.mode == "SPRAY" then return end
    if self:IsAsleep() then self:WakeUp() return end
    local ai = globals.AI
    local dx, dz = self:PushDirection(direction)
    local clip = self:StumbleClip(dx, dz)
    self:React(clip, ai.STUMBLE_TIME, "meow_annoyed.wav")
    self.slide = { dx = dx * ai.PUSH_SLIDE, dz = dz * ai.PUSH_SLIDE, left = ai.STUMBLE_TIME }
    self:Change("affection", globals.NEEDS.push_affection)
    return clip
end

-- A treat eaten from the hand.
function M:EatTreat()
    if self:IsAsleep() then self:WakeUp() end
    self:React("Eat", globals.AI.REACT.Eat, "eat_crunch.wav", 1)
    self:Change("hunger", -globals.NEEDS.treat_hunger)
    self:Change("affection", globals.NEEDS.treat_affection)
end

-- A treat left on the floor at (x, z): the cat goes and eats it.
function M:GoToTreat(x, z, onEaten)
    if self:IsAsleep() then self:WakeUp() return end
    self.activity = "EAT_TREAT"
    self.activityUntil = self:Now() + globals.AI.HOLD_TREAT * 1000
    self:WalkTo(x, z, "Trot", "Eat", function()
        self:EatTreat()
        if onEaten then onEaten() end
    end)
end

-- The ball: run to where it rests, pounce, bat it on.
function M:StartChase(watchFirst)
    local toy = self.host.toy
    if not toy then return end
    self.activity = "CHASE"
    self.activityUntil = self:Now() + globals.AI.HOLD_CHASE * 1000
    self.chase = { watching = watchFirst, bats = self.chase and self.chase.bats or 0 }
    if not watchFirst then
        local x, _, z = toy:GetPosition()
        x, z = self:KeepOnFloor(x, z)
        self:WalkTo(x, z, "Run", "Pounce", function() self:Pounce() end)
    else
        self:PlayClip("Idle", 0)
    end
end

function M:Pounce()
    self:React("Pounce", globals.AI.REACT.Pounce, "squeak_toy.wav")
    self.batAt = self:Now() + globals.AI.BAT_DELAY * 1000
    self:Change("fun", globals.NEEDS.chase_fun)
end

function M:BatTheBall()
    local ai, toy = globals.AI, self.host.toy
    self.batAt = nil
    if not toy or not toy.ThrowNoSpin then return end
    local fx, _, fz = self.pet:GetForwardVector()
    self:PlayClip("Bat", 1)
    self:Sound("ball_bounce.wav")
    toy:ThrowNoSpin(fx * ai.BAT_SPEED, ai.BAT_LIFT, fz * ai.BAT_SPEED)
    self.battedBall = true
    self.chase = { watching = true, bats = (self.chase and self.chase.bats or 0) + 1 }
    self.activity = "CHASE"
    self.activityUntil = self:Now() + ai.HOLD_WATCH * 1000
end

-- ------------------------------------------------------------- on the tick

-- A disliked touch borne long enough: a hiss, or a complaint.
function M:LosePatience(ms)
    local petting = self.petting
    if not (petting and petting.annoyAt and ms >= petting.annoyAt) then return end
    local ai = globals.AI
    petting.annoyAt = nil
    local hiss = petting.like < ai.HISS_BELOW
    if hiss then self:React("Hiss", ai.REACT.Hiss, "hiss.wav")
    else self:React("Meow", ai.REACT.Meow, "meow_annoyed.wav") end
    self:Change("affection", globals.NEEDS.annoyed_affection)
end

-- A push slides the cat over the floor while it stumbles.
function M:Slide(dt)
    local slide = self.slide
    if not slide then return end
    local step = math.min(dt, slide.left)
    local fraction = step / globals.AI.STUMBLE_TIME
    local x, y, z = self.pet:GetPosition()
    x, z = self:KeepOnFloor(x + slide.dx * fraction, z + slide.dz * fraction)
    self.pet:SetPosition(x, y, z)
    slide.left = slide.left - step
    if slide.left <= 0 then self.slide = nil end
end

-- The ball: a ball the cat batted is the script's to move; a thrown one
-- catches the eye, and once it rests the chase is on.
function M:FollowTheBall(ms)
    local toy, host = self.host.toy, self.host
    if self.battedBall and toy and toy.Update then
        if toy:GetState() == FLYING then toy:Update(host.QorGetTickCount and host.QorGetTickCount() or ms)
        else self.battedBall = false end
    end
    if toy and toy.GetState and toy:GetName() ~= "Treat" and not self:IsAsleep() and not self.petting then
        local state = toy:GetState()
        if state == FLYING and self.activity ~= "CHASE" and self.activity ~= "REACT" then
            self.chase = { watching = true, bats = 0 }
            self:StartChase(true)
        elseif state == RESTING and self.activity == "CHASE" and self.chase and self.chase.watching
               and not self.batAt then
            if self.chase.bats < globals.AI.BATS then
                self:StartChase(false)
            else
                self.chase = nil
                self.activityUntil = ms
            end
        end
    end
end

return M

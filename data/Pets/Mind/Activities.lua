-- What the cat may choose to do.  Each activity: the state the rooms see,
-- the clip it plays, its score from needs and temperament (nil when it
-- cannot be done here) and what starting it, keeping at it and holding on
-- to it do.  Every function gets the mind (Pets/Mind/Mind.lua) first; the
-- weights are globals.AI.SCORE's.

local M = {}

local function W(name) return globals.AI.SCORE[name] end

-- Made in this order on purpose: the choice walks the table with pairs,
-- and the same order keeps a seeded game choosing as it always has.
M.IDLE = {
    state = "IDLE", clip = "Idle",
    score = function() return W("IDLE").base end,
}
M.SIT = {
    state = "SIT", clip = "SitIdle",
    score = function(m, n)
        local w = W("SIT")
        return w.base + w.calm * (1 - m:Temperament("activity")) + w.tired * (100 - n.energy)
    end,
    start = function(m) m:PlayClip("SitDown", 1); m.next = "SitIdle" end,
}
M.LIE = {
    state = "LIE", clip = "LieIdle",
    score = function(m, n) local w = W("LIE") return w.base + w.tired * (100 - n.energy) end,
    start = function(m) m:PlayClip("LieDown", 1); m.next = "LieIdle" end,
}
M.SLEEP = {
    state = "SLEEP", clip = "Sleep",
    score = function(m, n)
        local w = W("SLEEP")
        local tired = 100 - n.energy
        return tired > w.tired_from and tired * w.tired or tired * w.rested
    end,
    start = function(m) m:PlayClip("LieDown", 1); m.next = "Sleep" end,
    holdWhile = function(m, n) return n.energy < W("SLEEP").wake_at end,
}
M.WANDER = {
    state = "WANDER", clip = "Walk",
    score = function(m, n)
        local w = W("WANDER")
        return w.base + w.active * m:Temperament("activity") + w.energy * n.energy
    end,
    start = function(m)
        local x, z = m:RandomSpot()
        if x then m:WalkTo(x, z, "Walk", "Idle") else m:PlayClip("LookAround", 1) end
    end,
}
M.GROOM = {
    state = "GROOM", clip = "Groom",
    score = function(m, n)
        local w = W("GROOM")
        return w.base + (100 - n.cleanliness) * w.dirt * (w.tidy_base + m:Temperament("tidiness"))
    end,
    during = function(m, dt) m:Change("cleanliness", globals.NEEDS.groom_cleanliness_per_second * dt) end,
}
M.EAT = {
    state = "EAT", clip = "Eat",
    score = function(m, n)
        local w = W("EAT")
        if not m:Layout().bowls then return nil end
        return n.hunger > w.hungry_from and n.hunger * (w.hunger + w.appetite * m:Temperament("appetite")) or 0
    end,
    start = function(m)
        local bowl = m:Layout().bowls.food
        m:WalkTo(bowl[1], bowl[2], "Walk", "Eat", function()
            m:PlayClip("Eat", 0)
            m:Sound("eat_crunch.wav")
            m.eating = "meal"
        end)
    end,
    during = function(m, dt)
        if m.eating == "meal" then m:Change("hunger", -globals.NEEDS.meal_hunger_per_second * dt) end
    end,
    holdWhile = function(m, n) return m.eating ~= "meal" or n.hunger > W("EAT").full_at end,
}
M.DRINK = {
    state = "DRINK", clip = "Drink",
    score = function(m, n)
        local w = W("DRINK")
        if not m:Layout().bowls then return nil end
        return w.base + n.hunger * w.hunger
    end,
    start = function(m)
        local bowl = m:Layout().bowls.water
        m:WalkTo(bowl[1], bowl[2], "Walk", "Drink", function()
            m:PlayClip("Drink", 0)
            m:Sound("lap_water.wav")
            m.eating = "drink"
        end)
    end,
    during = function(m, dt)
        if m.eating == "drink" then m:Change("hunger", -globals.NEEDS.drink_hunger_per_second * dt) end
    end,
}
M.PLAY = {
    state = "PLAY", clip = "Pounce",
    score = function(m, n)
        local w = W("PLAY")
        if not m:ToyOnFloor() then return nil end
        return (100 - n.fun) * (w.active_base + m:Temperament("activity"))
               * (w.toy_base + w.toy_like * m:ToyLike(m.host.toy:GetName()))
    end,
    start = function(m) m:StartChase(false) end,
}
M.COME = {
    state = "COME", clip = "SitIdle",
    score = function(m, n)
        if m:NearPlayer() then return 0 end
        return (100 - n.affection) * (W("COME").social_base + m:Temperament("sociability"))
    end,
    start = function(m)
        local player = m:Layout().player
        local x, z = m:IntoSight(player[1], player[2])
        m:WalkTo(x, z, "Trot", "SitIdle", function()
            m:PlayClip("SitIdle", 0)
            m:Sound("meow_asking.wav")
        end)
    end,
}
M.STRETCH = {
    state = "STRETCH", clip = "Stretch",
    score = function(m) local w = W("STRETCH") return m.justWoke and w.woke or w.base end,
    start = function(m) m:PlayClip("Stretch", 1); m.justWoke = false end,
}
M.YAWN = {
    state = "YAWN", clip = "Yawn",
    score = function(m, n) local w = W("YAWN") return w.base + w.tired * (100 - n.energy) end,
    start = function(m) m:PlayClip("Yawn", 1) end,
}

return M

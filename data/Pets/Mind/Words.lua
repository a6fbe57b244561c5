-- The cat told to the player: its needs on one line, and what it is about.

local M = {}

-- `kept` is the kept pet (name, breed, needs).
function M.NeedsText(kept)
    if not kept then return "" end
    local n = kept.needs
    return string.format("Hunger %d  Energy %d  Fun %d  Affection %d  Clean %d",
                         n.hunger, n.energy, n.fun, n.affection, n.cleanliness)
end

local DOING = {
    IDLE = "standing about", WANDER = "wandering", SIT = "sitting", LIE = "lying down", SLEEP = "asleep",
    GROOM = "grooming", EAT = "eating", DRINK = "drinking", PLAY = "playing", COME = "coming to you",
    STRETCH = "stretching", YAWN = "yawning", REACT = "reacting", CHASE = "chasing the ball",
    EAT_TREAT = "going for the treat", FLEE = "shaking off the water",
}
-- A reaction is told by what the cat does.
local REACTING = {
    Startle = "startled", StumbleFront = "stumbling", StumbleBack = "stumbling", StumbleLeft = "stumbling",
    StumbleRight = "stumbling", Hiss = "hissing", Meow = "complaining", Eat = "eating a treat",
    Pounce = "pouncing", WakeUp = "waking up", Purr = "purring",
}

-- `mind` gives the activity, the clip and the stroke under way.
function M.DoingText(kept, mind)
    if not kept then return "" end
    local who = kept.name ~= "" and kept.name or "Your kitten"
    local doing = DOING[mind.activity or "IDLE"] or string.lower(mind.activity)
    if mind.activity == "REACT" then doing = REACTING[mind.clip or ""] or doing end
    if mind.petting and mind.petting.like > 0 then doing = "purring"
    elseif mind.petting then doing = "putting up with it" end
    return string.format("%s the %s: %s", who, kept.breed, doing)
end

return M
